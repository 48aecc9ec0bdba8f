// cores: 2
// time-limit: 240
// A 30 s recording at 1080p50 of the flash-and-beep clip with three clips
// as overlays, the program started on two processors ("// cores: 2")
// beside a CPU hog of one busy thread on each (record_overload.peers.sh):
// more than the renderer and the H.264 encoder can do. What the encoder
// cannot take is dropped evenly before it. record_overload.check.sh judges
// the MP4 from outside: no gap over 60 ms between its pictures, every
// flash within 20 ms of its beep (or of the span a hole leaves it), video
// and sound as long as the take; beside more than the hog (other work took
// more than a tenth of the two processors) a failure is a SKIP.
function input(key) {
    return JSON.parse(kvn.state()).inputs.filter(function (i) { return i.key === key; })[0];
}
function drawn() {
    var graph = JSON.parse(kvn.route("rendergraph"));
    return (graph.frames - graph.flywheel) + " drawn, " + graph.avgMs + " ms a frame, " + graph.maxIntervalMs +
           " ms the longest interval";
}

kvn.updateSettings(JSON.stringify({
    display: {outputSize: "1920x1080", frameRate: "PAL 50p"},
    recording: {folder: "rec", recorders: [{format: "MP4", size: "", frameRate: "", bitRateMbps: 8, hwEncoder: false}]}
}));
var clip = kvn.addInput("Video", JSON.stringify({path: "flash_beep.mp4"}));
var overlays = [0, 120, 240].map(function (hue) { return kvn.addInput("Video", JSON.stringify({path: "overlay" + hue + ".mp4"})); });
var all = [clip].concat(overlays);
all.forEach(function (key) { waitFor(function () { return input(key).duration > 3000; }, 20000, "the clips open"); });
all.forEach(function (key) { expectEqual(kvn.exec("LoopOn", key), "", "looping"); });
var corners = [[-0.6, 0.6], [0.6, 0.6], [0.6, -0.6]];
overlays.forEach(function (key, i) {
    kvn.patchInput(key, JSON.stringify({positionMain: {zoom: 0.3, panX: corners[i][0], panY: corners[i][1]}}));
});
kvn.exec("Cut", clip);
kvn.exec("AudioOn", clip);
all.forEach(function (key) { kvn.exec("Play", key); });
overlays.forEach(function (key, i) { expectEqual(kvn.exec("OverlayInput" + (i + 1) + "In", key), "", "overlay " + (i + 1)); });
waitFor(function () { return kvn.sourceStats(clip).indexOf('"fps":') >= 0 && JSON.parse(kvn.sourceStats(clip)).fps > 0; },
        20000, "the clip plays");

var cpus = allowedCpus(), ticksBefore = cpuTicks(cpus, "peers/hog.pid");
var asked = Date.now();
expectEqual(kvn.exec("StartRecording"), "", "the start");
var started = Date.now();
kvn.sleep(30000);
var stopping = Date.now();
var ticksAfter = cpuTicks(cpus, "peers/hog.pid");
var rendered = drawn();
expectEqual(kvn.exec("StopRecording"), "", "the stop");
var stopped = Date.now();
waitFor(function () { return / finished: /.test(kvn.hook("outputs.log")); }, 60000, "the recording finishes");
kvn.log("take-ms " + (stopped - asked) + " within-ms " + (stopping - started));
kvn.log("last 10 s: " + rendered);
var others = ((ticksAfter.busy - ticksBefore.busy) - (ticksAfter.own - ticksBefore.own)) /
             ((stopping - asked) / 10 * cpus.length);
kvn.log("other work took " + Math.max(0, Math.round(others * 100)) + " % of the " + cpus.length + " processors");
kvn.log(kvn.hook("outputs.log").split("\n").filter(function (l) { return / finished: |falls behind/.test(l); }).join(" | "));
"record overload ok";
