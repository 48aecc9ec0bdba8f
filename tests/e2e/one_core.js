// cores: 1
// time-limit: 150
// The program held to one processor (taskset), as a small container would,
// with a 1920x1080 show at 50 frames a second it cannot draw there in full:
// a moving 1080p clip on air and three more over it. The CPU set is named
// in the log at the start; the frame clock keeps its 50 ticks a second;
// the renderer draws what it can and drops the rest, and the program says
// so: the show's drawn rate and dropped frames in its state, and a line in
// the log when the drops began, naming the one processor. Beside other work
// that took more than a fifth of that processor, a frame clock that fell
// short is a skip that says so.
function logText() { return kvn.readFile("data/logs/kavren.log"); }

expectTrue(/ info CPU set: processors \d+ of \d+; codecs and pools run 1 threads/.test(logText()),
           "the log names the CPU set");
kvn.updateSettings(JSON.stringify({display: {outputSize: "1920x1080", frameRate: "PAL 50p"}}));
var keys = [0, 1, 2, 3].map(function () {
    var key = kvn.addInput("Video", JSON.stringify({path: "moving.mp4"}));
    kvn.exec("LoopOn", key);
    return key;
});
keys.forEach(function (key) { waitFor(function () { return input(key).duration > 1000; }, "the clips open", 20000); });
keys.forEach(function (key) { kvn.exec("Play", key); });
expectEqual(kvn.exec("Cut", keys[0]), "", "a clip on air");
[1, 2, 3].forEach(function (n) { expectEqual(kvn.exec("OverlayInput" + n + "In", keys[n]), "", "overlay " + n); });
kvn.renderGapsStart();
waitForFrames(10, "the show drawn");

// The frame clock's own pace over a measured window of 6 s.
var droppedBefore = kvn.outputDropped();
var cpus = allowedCpus(), before = cpuTicks(cpus, ""), started = Date.now();
kvn.frameGapsStart();
kvn.sleep(6000);
var gaps = kvn.frameGapsOwn().split(",").map(Number);
var others = otherWorkSince(cpus, before, started);
var dropped = kvn.outputDropped() - droppedBefore;
kvn.log("frame clock " + kvn.frameGapsOwn() + "; drawn " + kvn.fps() + " a second, " + dropped +
        " frames dropped in 6 s; other work " + (others * 100).toFixed(0) + " % of processors " + cpus.join(","));
expectEqual(cpus.length, 1, "the run held to one processor");
expectTrue(gaps[0] < 100, "no gap of the frame clock's own over 100 ms: " + gaps[0]);
var starved = gaps[1] < 280 && others > 0.2;
if (!starved)
    expectTrue(gaps[1] >= 280, "the frame clock kept its 50 ticks a second: " + gaps[1] + " in 6 s");
if (starved) {
    "SKIP other work took " + (others * 100).toFixed(0) + " % of the processor: " + gaps[1] + " ticks in 6 s";
} else if (kvn.fps() >= 49.5 && dropped === 0) {
    // Fast enough to draw it all on one processor: nothing to drop, nothing to say.
    expectTrue(logText().indexOf("Frames dropped:") < 0, "no drops told of");
    "SKIP one processor drew the whole show: nothing was dropped";
} else {
    expectTrue(dropped > 0, "the state counts the dropped frames");
    waitFor(function () {
        return / warning Frames dropped: \d+ of \d+ in the last [\d.]+ s, \d+ drawn of 50.00 frames\/s \([\d.]+ ms a frame to render on 1 processor\)/
            .test(logText());
    }, "the log tells of the drops", 10000);
    "one processor said so";
}
