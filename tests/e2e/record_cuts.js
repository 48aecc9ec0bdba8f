// cores: 2
// time-limit: 240
// A 30 s recording at 1080p25 of four moving 1080p clips, cut from one to
// the next every 2 s, on two cores beside a CPU hog of one busy thread on each
// (record_cuts.peers.sh): more than the renderer and the encoder can do
// there, each cut a picture the encoder must encode whole.
// record_cuts.check.sh judges the MP4 from outside: it holds what its
// finished line says (ffprobe's pictures and gaps, the pictures written
// again as a decode tells them), no gap of more than three frames but in a
// spell the outputs log told (the encoder more than a third of a second
// behind), video and sound as long as the take, and the recording finished
// within 1 s of the stop's answer.
kvn.updateSettings(JSON.stringify({
    display: {outputSize: "1920x1080", frameRate: "PAL 25p"},
    recording: {folder: "rec", recorders: [{format: "MP4", size: "", frameRate: "", bitRateMbps: 8, hwEncoder: false}]}
}));
var show = clipAndOverlays("overlay0.mp4", ["overlay90.mp4", "overlay180.mp4", "overlay270.mp4"]);
// Full-frame clips, one after another on air.
var clips = [show.clip].concat(show.overlays);
show.overlays.forEach(function (key, i) {
    expectEqual(kvn.exec("OverlayInput" + (i + 1) + "Out"), "", "overlay " + (i + 1) + " out");
    kvn.patchInput(key, JSON.stringify({positionMain: {zoom: 1, panX: 0, panY: 0}}));
});
var cuts = 0;
loadedTake(30000, null, {ms: 2000, step: function () {
    ++cuts;
    expectEqual(kvn.exec("Cut", clips[cuts % clips.length]), "", "cut " + cuts);
}});
kvn.log(cuts + " cuts made");
"record cuts ok";
