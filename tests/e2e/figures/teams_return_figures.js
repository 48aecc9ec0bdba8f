// netns: meet
// time-limit: 90
// env: KVN_TEAMS_ENDPOINTS=teams-endpoints.json
// Two figures of the Teams return, measured against the fake's aiortc
// main leg (../teams_return.peers.sh), run by hand, never by ctest
// (figures/run.sh teams_return_figures):
// - picture latency: a cut between black and white on Output 1 to the
//   first picture aiortc decodes with the new luma (its arrival note);
// - the program's CPU at 1280x720 30p with the return running, and in the
//   same show (a Colour, a 440 Hz file, the meeting's sound and camera on
//   a Teams input) with the return's sources "None".
kvn.updateSettings(JSON.stringify({display: {outputSize: "1280x720", frameRate: "NTSC 30p"}}));
function teams() { return JSON.parse(kvn.route("teams")); }
function lines(name) {
    return jsonLines(name);
}
function returned(kind) { return lines("teams-return.jsonl").filter(function (e) { return e.kind === kind; }); }
var commands = [];
function command(c) { commands.push(JSON.stringify(c)); kvn.writeFile("teams-push-cmd.jsonl", commands.join("\n") + "\n"); }
function opened() { return lines("teams-push.jsonl").filter(function (e) { return e.event === "open"; }).length; }
// The program's CPU seconds (user and system) from /proc.
function cpu() {
    var f = kvn.readFile("/proc/self/stat").split(") ")[1].split(" ");
    return (Number(f[11]) + Number(f[12])) / 100;
}
function load(what) {
    kvn.sleep(2000);  // settled
    var c0 = cpu(), t0 = Date.now();
    kvn.sleep(8000);
    var share = (cpu() - c0) / ((Date.now() - t0) / 1000);
    kvn.log("figure: CPU " + what + " " + (100 * share).toFixed(1) + " % of a core");
    return share;
}
function join(count) {
    expectEqual(kvn.exec("TeamsJoinMeeting", p1, "https://teams.kavren.test/meet/4242?p=pw"), "", "TeamsJoinMeeting");
    waitFor(function () { return opened() >= count; }, "the push channel", 15000);
    command({send: "1::"});
    command({send: '5:::{"name":"trouter.connected","args":[{"surl":"https://push.teams.kavren.test/surl"}]}'});
    waitFor(function () { return teams().state === "waiting"; }, "the lobby: " + kvn.route("teams"), 10000);
    command({admit: true});
    waitFor(function () { return teams().state === "connected"; }, "connected: " + kvn.route("teams"), 10000);
}

var work = kvn.readFile("work-folder.txt");
var black = kvn.addInput("Colour", '{"colour":"#000000"}');
var white = kvn.addInput("Colour", '{"colour":"#FFFFFF"}');
expectEqual(kvn.exec("CutDirect", black), "", "the programme");
var tone = kvn.addInput("AudioFile", JSON.stringify({path: work + "/tone.wav"}));
kvn.patchInput(tone, JSON.stringify({title: "Tone", loop: true}));
waitFor(function () { return input(tone).duration > 1000; }, "the tone's report", 5000);
expectEqual(kvn.exec("Play", tone), "", "the 440 Hz on the master");
kvn.writeFile("teams-knobs.json", JSON.stringify({guest: "token", tone: 1000, record: true}));
var p1 = kvn.addInput("Teams", JSON.stringify({params: {participant: "P1", resolution: "720P"}}));
join(1);
["AudioAutoOff", "AudioOn"].forEach(function (f) { expectEqual(kvn.exec(f, p1), "", f); });
waitFor(function () { return returned("return-video").length > 0; }, "the return at aiortc", 15000);

var took = [];
for (var i = 0; i < 12; ++i) {
    var up = i % 2 === 0;
    kvn.sleep(400);
    var at = Date.now() / 1000;
    expectEqual(kvn.exec("CutDirect", up ? white : black), "", "the flash");
    waitFor(function () {
        return returned("return-video").some(function (e) { return e.t > at && (up ? e.y > 200 : e.y < 60); });
    }, "the flash at aiortc", 5000);
    took.push(returned("return-video").filter(function (e) { return e.t > at && (up ? e.y > 200 : e.y < 60); })[0].t - at);
}
took.sort(function (a, b) { return a - b; });
kvn.log("figure: picture latency (ms) median " + (1000 * took[6]).toFixed(0) + ", least " + (1000 * took[0]).toFixed(0) +
        ", most " + (1000 * took[11]).toFixed(0));

var withReturn = load("with the return");
expectEqual(kvn.exec("TeamsLeaveMeeting"), "", "left");
waitFor(function () { return teams().state !== "connected"; }, "left", 5000);
kvn.patchInput(p1, JSON.stringify({source: {params: {meeting: {videoSource: "None", audioSource: "None"}}}}));
join(2);
var without = load("without the return");
kvn.log("figure: the return path " + (100 * (withReturn - without)).toFixed(1) + " % of a core (" +
        (withReturn / without).toFixed(2) + "x the show without it)");
expectEqual(kvn.exec("TeamsLeaveMeeting"), "", "left again");
"teams return figures";
