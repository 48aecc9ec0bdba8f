// cores: 1
// A CPU set of one core ("// cores: 1"): a 10 s recording at 1080p50 of a
// moving clip with three clips as overlays, more than one core renders and
// encodes. The frame clock keeps its ticks (at least 45 a second), the
// encoder drops what it must evenly and says so ("… encoding falls behind:"
// in the outputs' log, the drops in the finished line), and
// one_core_take.check.sh judges the MP4: no gap over 60 ms between its
// pictures but in a spell the outputs log told (the encoder then more than
// a third of a second behind), what its finished line says, video and
// sound as long as the take.
kvn.updateSettings(JSON.stringify({
    display: {outputSize: "1920x1080", frameRate: "PAL 50p"},
    recording: {folder: "rec", recorders: [{format: "MP4", size: "", frameRate: "", bitRateMbps: 8, hwEncoder: false}]}
}));
clipAndOverlays("moving.mp4", ["overlay0.mp4", "overlay120.mp4", "overlay240.mp4"]);
var cpus = allowedCpus(), before = cpuTicks(cpus, "");
var asked = Date.now();
expectEqual(kvn.exec("StartRecording"), "", "the start");
var started = Date.now();
kvn.sleep(2000);
kvn.frameGapsStart();
kvn.sleep(5000);
var gaps = kvn.frameGaps().split(",").map(Number);
kvn.sleep(Math.max(0, 10000 - (Date.now() - started)));
var stopping = Date.now();
var others = otherWorkSince(cpus, before, asked);
expectEqual(kvn.exec("StopRecording"), "", "the stop");
var stopped = Date.now();
waitFor(function () { return / finished: /.test(kvn.hook("outputs.log")); }, 60000, "the recording finishes");
var ticks = (gaps[1] - 1) / 5;
kvn.log("take-ms " + (stopped - asked) + " within-ms " + (stopping - started));
kvn.log("ticks a second on one core: " + ticks.toFixed(1) + ", longest gap " + gaps[0] + " ms");
kvn.log("other work took " + Math.max(0, Math.round(others * 100)) + " % of the processor");
var said = kvn.hook("outputs.log").split("\n").filter(function (l) { return / finished: |falls behind/.test(l); });
kvn.log(said.join(" | "));
expectTrue(ticks >= 45, "only " + ticks.toFixed(1) + " ticks a second");
expectTrue(said.some(function (l) { return /H\.264 encoding falls behind: \d+ of \d+ frames repeated/.test(l); }),
           "the encoder says it falls behind");
expectTrue(said.some(function (l) { return / finished: .*, [1-9]\d* dropped: \d+ repeated and \d+ left out,/.test(l); }),
           "the drops are counted");
"one core ok";
