// A 20 s recording of the four-clip show (the flash-and-beep clip on air,
// three clips as overlays) on two cores beside a CPU hog of one busy thread
// on each (record_under_load.peers.sh). record_under_load.check.sh judges
// the MP4 from outside: video and sound as long as each other and as the
// take, what its finished line says, no gap of more than three frames but
// in a spell the outputs log told, the flashes with their beeps, and the
// recording finished soon after the stop.
// Drawn frames (not the flywheel's) over the Render Graph's last 10 s.
function drawn() {
    var graph = JSON.parse(kvn.route("rendergraph"));
    return (graph.frames - graph.flywheel) + " drawn, " + graph.late + " late, " + graph.avgMs + " ms a frame, "
           + graph.maxIntervalMs + " ms the longest interval";
}

kvn.updateSettings(JSON.stringify({
    display: {outputSize: "640x360", frameRate: "PAL 25p"},
    recording: {folder: "rec", recorders: [{format: "MP4", size: "", frameRate: "", bitRateMbps: 4, hwEncoder: false}]}
}));
clipAndOverlays("flash_beep.mp4", ["overlay0.mp4", "overlay120.mp4", "overlay240.mp4"]);

// The take lies between the moment the start was asked for and the moment
// the stop returned, and spans at least the time from the start's answer
// to the stop's call.
var cpus = allowedCpus(), ticksBefore = cpuTicks(cpus, "peers/hog.pid");
var asked = Date.now();
expectEqual(kvn.exec("StartRecording"), "", "the start");
var started = Date.now();
kvn.sleep(10000);
var firstHalf = drawn();
kvn.sleep(Math.max(0, 19900 - (Date.now() - started)));
var secondHalf = drawn();
kvn.sleep(Math.max(0, 20000 - (Date.now() - started)));
var stopping = Date.now();
var ticksAfter = cpuTicks(cpus, "peers/hog.pid");
expectEqual(kvn.exec("StopRecording"), "", "the stop");
var stopped = Date.now();
waitFor(function () { return / finished: /.test(kvn.hook("outputs.log")); }, 30000, "the recording finishes");
var finishedIn = Date.now() - stopping;
kvn.log("take-ms " + (stopped - asked) + " finished-ms " + finishedIn + " within-ms " + (stopping - started));
kvn.log("first 10 s: " + firstHalf + "; last 10 s: " + secondHalf);
// What other work on the same processors took during the take (clock ticks
// are hundredths of a second): the check reads it.
var others = ((ticksAfter.busy - ticksBefore.busy) - (ticksAfter.own - ticksBefore.own)) /
             ((stopping - asked) / 10 * cpus.length);
kvn.log("other work took " + Math.max(0, Math.round(others * 100)) + " % of the " + cpus.length + " processors");
kvn.log(kvn.hook("outputs.log").split("\n").filter(function (l) { return / finished: |falls behind/.test(l); }).join(" | "));
"record under load ok";
