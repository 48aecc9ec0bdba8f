// Large imports and opens on two cores beside a CPU hog of one busy thread
// on each (import_load.peers.sh), asked over HTTP by a caller outside: a
// macros import of 99,000 steps, one refused as past what settings.json
// keeps, a vendor settings file beside them, a vendor preset of 59 MB
// within its element cap (it opens, its
// peak memory within 20 times its size) and one of 59 MB past it (refused
// with the cap, at once). Through each, and a second after its answer, the
// frame clock keeps 45 ticks in every second; import_load.check.sh judges
// /api's answers meanwhile (within 100 ms of the program's own time).
// time-limit: 240
var peers = JSON.parse(kvn.readFile("test-peers.json"));
var work = kvn.readFile("work-folder.txt");
function status(key) {
    return Number(new RegExp(key + ":\\s+(\\d+)").exec(kvn.readFile("/proc/self/status"))[1]) / 1024;  // MB
}
function apiAnswers() { return kvn.readFile("api-times.txt").split("\n").filter(function (l) { return l; }).length; }
function fileMb(name) { return Number(kvn.readFile("sizes.txt").split("\n").filter(function (l) {
    return l.split(" ")[1] === name; })[0].split(" ")[0]) / 1048576; }

// The /api judge reads the GUI thread's scheduler statistics by this id.
kvn.writeFile("program-pid.txt", kvn.readFile("/proc/self/stat").split(" ")[0]);
kvn.updateSettings(JSON.stringify({web: {enabled: true, port: peers.http.port}}));
waitFor(function () { return kvn.fileExists("api-times.txt"); }, "the first /api answer", 10000);
kvn.writeFile("load-start", "now");
kvn.sleep(1000);  // the hog under way

function log() { return kvn.readFile("data/logs/kavren.log"); }
var cpus = allowedCpus(), asked = 0, windows = [], skipped = [];
// One request of the caller, judged from its sending to a second after its
// answer (and after its outcome, where an open outlasts the caller's wait
// on a busy machine and the answer is "Still opening"): the fewest frame
// clock ticks in any second of it.
function ask(request, what) {
    ++asked;
    kvn.writeFile("ask-" + asked, request);  // the caller sends 0.3 s after
    kvn.sleep(100);
    var from = apiAnswers() + 1, before = cpuTicks(cpus, "peers/hog.pid"), started = Date.now();
    var logFrom = log().length;
    function since() { return log().substring(logFrom); }
    kvn.frameGapsStart();
    waitFor(function () { return kvn.fileExists("answer-" + asked); }, what, 60000);
    var answered = Date.now();
    if (/^202 /.test(kvn.readFile("answer-" + asked)))
        waitFor(function () { return /API: OpenPreset (done|failed)/.test(since()); }, what + ": its outcome", 120000);
    kvn.sleep(1000);
    var ticks = kvn.frameGapsList(-1).split(" ").map(function (item) { return Number(item.split("+")[0]); });
    var after = cpuTicks(cpus, "peers/hog.pid"), span = (Date.now() - started) / 1000;
    var fewest = Infinity;
    for (var i = 0, j = 0; ticks[i] + 1 <= span; ++i) {
        while (j < ticks.length && ticks[j] < ticks[i] + 1)
            ++j;
        fewest = Math.min(fewest, j - i);
    }
    var others = ((after.busy - before.busy) - (after.own - before.own)) / (span * 100 * cpus.length);
    var answer = kvn.readFile("answer-" + asked);
    var late = /API: OpenPreset (done|failed: (.*))/.exec(since());
    if (/^202 /.test(answer))  // the outcome as the log tells it, in the answer's form
        answer = late[2] ? "500 late " + late[2] : "200 late Function completed successfully.";
    kvn.log(what + ": " + answer.substring(0, 160) + "; answered in " + ((answered - started) / 1000).toFixed(2) +
            " s; fewest ticks in a second " + fewest + " of " + ticks.length + " in " + span.toFixed(1) + " s; own " +
            kvn.frameGapsOwn() + "; gaps " + kvn.frameGapsList(40) + "; other work " + (others * 100).toFixed(0) + " %");
    // Beside more than the hog the figures say nothing of the program: its
    // ticks and /api's answers (import_load.check.sh) are not judged then.
    var busy = others > 0.2;
    windows.push(from + " " + apiAnswers() + " " + what.replace(/ /g, "_") + (busy ? " busy" : ""));
    if (busy && fewest < 45)
        skipped.push(what + ": " + fewest + " ticks in a second, other work " + (others * 100).toFixed(0) + " %");
    else if (!busy)
        expectTrue(fewest >= 45, what + ": only " + fewest + " ticks in a second");
    return answer;
}

var answer = ask("post macros.json", "the macros import");
expectTrue(/^200 [0-9.]+ \{"imported":99,"ok":true\}$/.test(answer), "99 macros imported: " + answer);
answer = ask("post more-macros.json", "the import past the share");
expectTrue(answer.indexOf("400 ") === 0 &&
           answer.indexOf("The macros would hold 101000 steps: settings.json keeps at most 100000") > 0,
           "refused by the share: " + answer);

// Settings imported while the macros are kept: the settings the import
// replaces (the macros' stored form among them) go beside the GUI thread.
answer = ask("get Function=VmixImportSettings&Value=" + encodeURIComponent(work + "/vendor.config"),
             "the settings import beside the macros");
expectTrue(answer.indexOf("200 ") === 0, "the settings imported: " + answer);

var open = "Function=OpenPreset&Value=" + encodeURIComponent(work + "/wide.vmix");
kvn.hook("resetPeakMemory", "");
var before = status("VmRSS");
answer = ask("get " + open, "the open of the 59 MB preset");
var peak = status("VmHWM") - before, size = fileMb("wide.vmix");
kvn.log("the open took " + peak.toFixed(0) + " MB at its peak for a file of " + size.toFixed(1) + " MB: " +
        (peak / size).toFixed(1) + " times");
expectTrue(answer.indexOf("200 ") === 0, "opened: " + answer);
expectTrue(peak <= 20 * size, "peak memory " + peak.toFixed(0) + " MB, 20 times the file is " + (20 * size).toFixed(0));
expectTrue(kvn.hook("stateXml", "").indexOf("<preset>" + work + "/wide.vmix</preset>") >= 0, "the show is the preset's");

kvn.hook("resetPeakMemory", "");
before = status("VmRSS");
answer = ask("get Function=OpenPreset&Value=" + encodeURIComponent(work + "/dense.vmix"), "the open past the element cap");
peak = status("VmHWM") - before;
kvn.log("the refusal took " + peak.toFixed(0) + " MB at its peak");
expectEqual(answer.replace(/^500 ([0-9.]+|late) /, ""), "Unable to open " + work +
            "/dense.vmix: the file holds more than 1000000 XML elements", "refused with the cap");
expectTrue(peak <= 20 * fileMb("dense.vmix"), "the refusal's peak memory: " + peak.toFixed(0) + " MB");

kvn.writeFile("api-windows.txt", windows.join("\n") + "\n");
skipped.length ? "SKIP beside other work: " + skipped.join("; ") : "import load ok";
