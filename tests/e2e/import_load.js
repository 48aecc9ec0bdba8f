// Large imports and opens on two cores beside a CPU hog of one busy thread
// on each (import_load.peers.sh), asked over HTTP by a caller outside: a
// macros import of 99,000 steps, one refused as past what settings.json
// keeps, a vendor settings file beside them, a vendor preset of 59 MB
// past the element cap (refused with the cap, at once) and one of 59 MB
// within it (it opens, its peak memory within 4 times its size and the
// show it makes). Through each, and until three /api answers after it,
// the frame clock is never held up long by the program's own work;
// import_load.check.sh judges /api's answers meanwhile (99 in 100 within
// 50 ms of the program's own time, each within 100 ms).
// time-limit: 240
var work = kvn.readFile("work-folder.txt");
function status(key) {
    return Number(new RegExp(key + ":\\s+(\\d+)").exec(kvn.readFile("/proc/self/status"))[1]) / 1024;  // MB
}
function apiAnswers() { return kvn.readFile("api-times.txt").split("\n").filter(function (l) { return l; }).length; }
function fileMb(name) { return Number(kvn.readFile("sizes.txt").split("\n").filter(function (l) {
    return l.split(" ")[1] === name; })[0].split(" ")[0]) / 1048576; }

startApiJudge();
kvn.writeFile("load-start", "now");

function log() { return kvn.readFile("data/logs/kavren.log"); }
var asked = 0, windows = [];
// One request of the caller, judged from its sending to three /api answers
// after its answer (and after its outcome, where an open outlasts the
// caller's wait on a busy machine and the answer is "Still opening"): in
// no gap of the frame clock does the GUI thread run 100 ms or more, and no
// gap of its own time (its waits for a processor taken off: they are the
// hog's, not the program's) reaches 250 ms. Beside more load than the
// hog, the open of the 59 MB preset has gaps of 60–105 ms of that time,
// most of it the GUI thread waiting on the X server's round trips of its
// paints while the server waits for a processor; the stalls this guards
// against lasted seconds, the GUI thread running through them.
function ask(request, what) {
    ++asked;
    var from = apiAnswers() + 1, logFrom = log().length;
    function since() { return log().substring(logFrom); }
    kvn.frameGapsStart();
    kvn.writeFile("ask-" + asked, request);  // the caller sends it 0.3 s after
    waitFor(function () { return kvn.fileExists("answer-" + asked); }, what, 120000);
    if (/^202 /.test(kvn.readFile("answer-" + asked)))
        waitFor(function () { return /API: OpenPreset (done|failed)/.test(since()); }, what + ": its outcome", 120000);
    var answered = apiAnswers();
    waitFor(function () { return apiAnswers() >= answered + 3; }, what + ": /api answers after it", 20000);
    var own = kvn.frameGapsOwn().split(",").map(Number);
    var answer = kvn.readFile("answer-" + asked);
    var late = /API: OpenPreset (done|failed: (.*))/.exec(since());
    if (/^202 /.test(answer))  // the outcome as the log tells it, in the answer's form
        answer = late[2] ? "500 late " + late[2] : "200 late Function completed successfully.";
    kvn.log(what + ": " + answer.substring(0, 160) + "; frame clock " + kvn.frameGapsOwn() +
            " (largest own gap, ticks, …); gaps " + kvn.frameGapsList(40));
    expectTrue(own[4] < 100, what + ": the GUI thread ran " + own[4] + " ms in one gap of the frame clock");
    expectTrue(own[0] < 250, what + ": a gap of the frame clock's own of " + own[0] + " ms");
    windows.push(from + " " + apiAnswers() + " " + what.replace(/ /g, "_"));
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

// The refusal first, while nothing else of the program grows: a show
// opened before it is written to last.kavr beside it (its document once
// more), which is no part of the refusal.
kvn.hook("resetPeakMemory", "");
var before = status("VmRSS");
answer = ask("get Function=OpenPreset&Value=" + encodeURIComponent(work + "/dense.vmix"), "the open past the element cap");
var peak = status("VmHWM") - before;
kvn.log("the refusal took " + peak.toFixed(0) + " MB at its peak");
expectEqual(answer.replace(/^500 ([0-9.]+|late) /, ""), "Unable to open " + work +
            "/dense.vmix: the file holds more than 1000000 XML elements", "refused with the cap");
expectTrue(peak <= 4 * fileMb("dense.vmix"), "the refusal's peak memory: " + peak.toFixed(0) + " MB");

var open = "Function=OpenPreset&Value=" + encodeURIComponent(work + "/wide.vmix");
kvn.hook("resetPeakMemory", "");
before = status("VmRSS");
answer = ask("get " + open, "the open of the 59 MB preset");
peak = status("VmHWM") - before;
var size = fileMb("wide.vmix");
kvn.log("the open took " + peak.toFixed(0) + " MB at its peak for a file of " + size.toFixed(1) + " MB: " +
        (peak / size).toFixed(1) + " times");
expectTrue(answer.indexOf("200 ") === 0, "opened: " + answer);
// 4 times the file, and the show it makes, which keeps the document's
// elements no reader knows as their text for writing back: about the
// file's size again (docs/limits.md).
var most = 5 * size;
expectTrue(peak <= most, "peak memory " + peak.toFixed(0) + " MB, at most " + most.toFixed(0));
expectTrue(kvn.hook("stateXml", "").indexOf("<preset>" + work + "/wide.vmix</preset>") >= 0, "the show is the preset's");

kvn.writeFile("api-windows.txt", windows.join("\n") + "\n");
"import load ok";
