// cores: 2
// time-limit: 240
// A 30 s recording at 1080p50 of the flash-and-beep clip with three clips
// as overlays, the program started on two processors ("// cores: 2")
// beside a CPU hog of one busy thread on each (record_overload.peers.sh):
// more than the renderer and the H.264 encoder can do. What the encoder
// cannot take is dropped evenly before it. record_overload.check.sh judges
// the MP4 from outside: it holds what its finished line says, no gap of
// more than three frames (60 ms) between its pictures but in a spell the
// outputs log told (the encoder more than a third of a second behind),
// every flash within 20 ms of its beep (or of the span a hole leaves it),
// video and sound as long as the take.
function drawn() {
    var graph = JSON.parse(kvn.route("rendergraph"));
    return (graph.frames - graph.flywheel) + " drawn, " + graph.avgMs + " ms a frame, " + graph.maxIntervalMs +
           " ms the longest interval";
}

kvn.updateSettings(JSON.stringify({
    display: {outputSize: "1920x1080", frameRate: "PAL 50p"},
    recording: {folder: "rec", recorders: [{format: "MP4", size: "", frameRate: "", bitRateMbps: 8, hwEncoder: false}]}
}));
clipAndOverlays("flash_beep.mp4", ["overlay0.mp4", "overlay120.mp4", "overlay240.mp4"]);

var rendered = "";
loadedTake(30000, function () { rendered = drawn(); });
kvn.log("last 10 s: " + rendered);
"record overload ok";
