// netns:
// time-limit: 180
// The TCP API against a crowd of the LAN (tcp_flood.peers.sh,
// tcp_flood/client.py): 1,000 sockets from 50 addresses each sending 1 MB
// with no line end and holding on, eight more trickling a byte a
// millisecond behind a line of nearly 1 MB and coming back whenever they
// are closed, and a line of 1.1 MB with its line end in one write. The
// program's peak memory grows by less than 100 MB, its GUI thread runs
// less than 1.1 ms per connection of the crowd beyond what as many
// frames take it with no one connected (what it ran on a processor, so
// that other work on the machine does not move it), a control surface
// from elsewhere renames input 1 meanwhile, the long line is refused
// unanswered and never runs, and the log says what the caps did.
var port = JSON.parse(kvn.readFile("test-peers.json")).tcp;
while (show().inputs.length > 0)
    kvn.exec("RemoveInput", show().inputs[0].key);
var studio = kvn.addInput("Colour", '{"colour":"#C03030"}');
kvn.patchInput(studio, '{"title":"Studio"}');
kvn.updateSettings(JSON.stringify({web: {tcpEnabled: true, tcpPort: port, tcpLanOnly: true}}));
function status(name) {
    var line = kvn.readFile("/proc/self/status").split("\n").filter(function (l) { return l.indexOf(name + ":") === 0; })[0];
    return Number(/(\d+)/.exec(line)[1]) * 1024;
}
expectEqual(kvn.hook("resetPeakMemory", ""), "ok", "the peak memory from here on");
var resident = status("VmRSS");
// What the GUI thread ran on a processor (this script runs on it) and the
// frames it ticked, noted at each end of the crowd's quiet window and of
// its attack as the crowd asks.
var guiTask = "/proc/self/task/" + kvn.readFile("/proc/self/stat").split(" ")[0] + "/schedstat";
var marks = {};
function noteMarks() {
    ["quiet", "quietEnd", "flood", "floodEnd"].forEach(function (name) {
        if (marks[name] || !kvn.fileExists("mark-" + name))
            return;
        marks[name] = {ranNs: Number(kvn.readFile(guiTask).split(" ")[0]), frames: Number(kvn.frameGaps().split(",")[1]),
                       at: Date.now()};
        kvn.writeFile("mark-" + name + ".json", JSON.stringify(marks[name]));
    });
}
kvn.frameGapsStart();
kvn.writeFile("go.json", "{}");
waitFor(function () { noteMarks(); return kvn.fileExists("flood.json"); },
        "the crowd's findings: " + kvn.readFile("client.log"), 90000);
var found = JSON.parse(kvn.readFile("flood.json"));
function span(from, to) {
    return {ranMs: (marks[to].ranNs - marks[from].ranNs) / 1e6, frames: marks[to].frames - marks[from].frames,
            wallMs: marks[to].at - marks[from].at};
}
var grown = status("VmHWM") - resident;
kvn.log("crowd: " + JSON.stringify(found) + "; peak memory grew by " + (grown / 1048576).toFixed(1) + " MB");
expectEqual(found.exception, undefined, "the crowd ran through");
expectEqual(found.flood.opened, 1000, "the crowd's sockets");
expectEqual(found.flood.closedByProgram, 1000, "every one of them closed by the program");
expectTrue(found.trickle.cycles > 8, "the tricklers were closed and came back: " + found.trickle.cycles);
expectTrue(grown < 100 * 1048576, "the peak memory grew by " + grown + " bytes");
// The GUI thread's own work is its frames': what it ran under the crowd
// beyond as many quiet frames is the crowd's, judged per connection the
// crowd made, whatever else shares the processors.
var quiet = span("quiet", "quietEnd"), attack = span("flood", "floodEnd");
expectTrue(quiet.frames > 0 && attack.frames > 0, "frames ticked in both windows: " + JSON.stringify([quiet, attack]));
var crowdMs = attack.ranMs - attack.frames * quiet.ranMs / quiet.frames;
var connections = found.flood.opened + found.trickle.cycles + 1;
kvn.log("GUI thread: " + JSON.stringify({quiet: quiet, attack: attack}) + "; the crowd's share " +
        crowdMs.toFixed(1) + " ms for " + connections + " connections");
expectTrue(crowdMs < 1.1 * connections,
           "the GUI thread ran " + crowdMs.toFixed(1) + " ms for the crowd's " + connections + " connections (" +
           attack.ranMs.toFixed(0) + " ms in " + attack.frames + " frames under the crowd, " + quiet.ranMs.toFixed(0) +
           " ms in " + quiet.frames + " with no one connected)");
expectEqual(found.control, ["VERSION OK 29.0.0.49", "FUNCTION OK Completed"], "the control surface from elsewhere");
expectEqual(found.longLine, ["VERSION OK 29.0.0.49"], "the line of 1.1 MB: closed after the greeting, unanswered");
expectEqual(input(studio).title, "legit", "input 1 renamed by the control surface alone");
var log = kvn.readFile("data/logs/kavren.log");
[/TCP API: \d+ connection\(s\) refused and \d+ ended for newer ones \(at most 16 of one address, 128 in all\)/,
 /TCP API: a line left unfinished from [\d.]+, closed/, /TCP API: a line over 1 MiB from 10\.77\.12\.2, closed/,
 /TCP API: the longest of the unfinished lines past their bound in all from [\d.]+, closed/].forEach(function (line) {
    expectTrue(line.test(log), "the log says " + line);
});
"tcp flood ok";
