// A recording of the four-clip show (the flash-and-beep clip on air, three
// clips as overlays) on two cores beside a CPU hog of one busy thread on
// each (record_under_load.peers.sh). record_under_load.check.sh judges the
// MP4 from outside: video and sound as long as each other and as the take,
// no hole in the pictures, and the flashes with their beeps.
function input(key) {
    return JSON.parse(kvn.state()).inputs.filter(function (i) { return i.key === key; })[0];
}

kvn.updateSettings(JSON.stringify({
    display: {outputSize: "320x180", frameRate: "PAL 25p"},
    recording: {folder: "rec", recorders: [{format: "MP4", size: "", frameRate: "", bitRateMbps: 1, hwEncoder: false}]}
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

var started = Date.now();
expectEqual(kvn.exec("StartRecording"), "", "the start");
kvn.sleep(6000);
expectEqual(kvn.exec("StopRecording"), "", "the stop");
var stopped = Date.now();
waitFor(function () { return / finished: /.test(kvn.hook("outputs.log")); }, 30000, "the recording finishes");
var finishedIn = Date.now() - stopped;
var log = kvn.hook("outputs.log");
kvn.log("take-ms " + (stopped - started) + " finished-ms " + finishedIn);
var graph = JSON.parse(kvn.route("rendergraph"));
kvn.log("drawn " + (graph.frames - graph.flywheel) + " frames in the last 10 s, " + graph.late + " late, " + graph.avgMs + " ms a frame");
kvn.log(log.split("\n").filter(function (l) { return / finished: |falls behind/.test(l); }).join(" | "));
"record under load ok";
