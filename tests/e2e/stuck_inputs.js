// Inputs whose open would never return and data too large to keep: a Video
// input and a list item on pipes nobody writes to are refused ("not a file",
// their readers never wait in an open) and removed, a data source on a
// pipe, on a 300 MB file and on a web answer that never ends reload every
// second, a title has a 20 MB text layer, and the program goes on:
// RemoveInput returns at once and leaves no reader thread behind, the frame
// clock keeps ticking, the loads and the title end with their errors, and
// memory stays put.
// stuck_inputs.check.sh judges /api's answer times, asked from outside
// during the run (stuck_inputs.peers.sh).
function check(ok, what) {
    if (!ok)
        throw new Error(what);
}
function rssMb() {
    return Number(/VmRSS:\s+(\d+)/.exec(kvn.readFile("/proc/self/status"))[1]) / 1024;
}
function logText() { return kvn.readFile("data/logs/kavren.log"); }

var peers = JSON.parse(kvn.readFile("test-peers.json"));
kvn.updateSettings(JSON.stringify({web: {enabled: true, port: peers.http.port}}));
waitFor(function () { return kvn.fileExists("api-times.txt"); }, 10000, "the first /api answer");
var before = rssMb();

function readers() { return Number(kvn.hook("threadCount", "kvn-media")); }
var readersBefore = readers();
var clip = kvn.addInput("Video", JSON.stringify({path: "clip.fifo"}));
var list = kvn.addInput("List", "{}");
kvn.patchInput(list, JSON.stringify({list: {items: [{path: kvn.readFile("work-folder.txt") + "/item.fifo", enabled: true}]}}));
kvn.exec("Play", list);
[clip, list].forEach(function (key) {
    waitFor(function () { return input(key).error === "Unable to open: not a file"; },
            "the pipe of " + key + " refused: " + JSON.stringify(input(key).error));
});
kvn.frameGapsStart();
[clip, list].forEach(function (key) {
    var started = Date.now();
    check(kvn.exec("RemoveInput", key) === "", "RemoveInput " + key);
    var took = Date.now() - started;
    kvn.log("RemoveInput took " + took + " ms");
    check(took < 200, "RemoveInput of a stuck input took " + took + " ms");
});
waitFor(function () { return readers() === readersBefore; },
        "the readers of the removed inputs to end: " + readers() + " of them, " + readersBefore + " before");
kvn.sleep(1000);
var gaps = kvn.frameGaps().split(",").map(Number);
kvn.log("frame gaps after the removals: " + kvn.frameGaps());
// A reader joined on the GUI thread would stop the clock for good; a busy
// machine's scheduler alone may hold a tick back a few hundred ms.
check(gaps[1] > 5 && gaps[0] < 1000, "the frame clock after the removals: " + kvn.frameGaps());

kvn.updateState(JSON.stringify({dataSources: [
    {id: "pipe", name: "Pipe", type: "Excel/CSV", url: "table.fifo", updateMs: 1000, options: {header: true}},
    {id: "big", name: "Big", type: "Excel/CSV", url: "big.csv", updateMs: 1000, options: {header: true}},
    {id: "web", name: "Web", type: "Excel/CSV", url: "http://127.0.0.1:" + peers.endless.port + "/table.csv",
     updateMs: 1000, options: {header: true}}
]}));
kvn.frameGapsStart();
waitFor(function () { return /big\.csv is larger than 64 MB/.test(logText()); }, 10000, "the file's error");
waitFor(function () { return /table\.csv is larger than 64 MB/.test(logText()); }, 20000, "the web answer's error");
gaps = kvn.frameGaps().split(",").map(Number);
kvn.log("frame gaps during the loads: " + kvn.frameGaps());
check(gaps[0] < 200, "the frame clock during the loads: " + kvn.frameGaps());

var after = rssMb();
kvn.log("memory " + before.toFixed(0) + " MB before, " + after.toFixed(0) + " MB after");
check(after - before < 200, "memory grew from " + before.toFixed(0) + " to " + after.toFixed(0) + " MB");

// The text for SetText below, built first: the script runs on the GUI
// thread, and doubling a string up to 20 MB is its own work, not the program's.
var long = "a";
while (long.length < 20 * 1024 * 1024)
    long += long;
// The title file is refused with its reason, once, and shows the fallback look.
kvn.frameGapsStart();
var title = kvn.addInput("Title", JSON.stringify({path: "long.kavrtitle"}));
kvn.exec("PreviewInput", title);
waitFor(function () { return /long\.kavrtitle is larger than 4 MB: not loaded/.test(logText()); }, 10000,
        "the title's error");
// The same text through the API is refused whole.
var refused = kvn.exec("SetText", title, long);
check(/^Title text longer than 64 KB/.test(refused), "a 20 MB text through SetText: " + refused);
kvn.sleep(1000);
gaps = kvn.frameGaps().split(",").map(Number);
kvn.log("frame gaps with the title: " + kvn.frameGaps());
check(gaps[0] < 200 && gaps[1] > 5, "the frame clock with the title: " + kvn.frameGaps());
check(logText().split("long.kavrtitle is larger").length === 2, "the title's error is logged once");
// More /api answers after the loads: the judge wants 20 in all, which a
// busy machine's poller may not have reached yet.
waitFor(function () { return kvn.readFile("api-times.txt").split("\n").length > 21; }, 20000, "20 /api answers");
"stuck inputs ok";
