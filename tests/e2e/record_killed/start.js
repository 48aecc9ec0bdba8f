// Started by record_killed.sh, which kills the program 6 s into the take,
// and by record_killed_loaded.sh, which kills it 20 s in beside a CPU hog:
// the recorders of "take.json" (Recording and Recording 2, and the WAV
// recording when it asks) record a still picture of noise ("still.png")
// with the master tone at 640x360 50p, or, where it names a size, a moving
// clip ("flash_beep.mp4") with three moving overlays and its sound at that
// size.
var take = JSON.parse(kvn.readFile("take.json"));
take.recorders.forEach(function (recorder) {
    recorder.size = "";
    recorder.frameRate = "";
    recorder.hwEncoder = false;
});
kvn.updateSettings(JSON.stringify({
    display: {outputSize: take.size || "640x360", frameRate: "PAL 50p"},
    audio: {bitRate: take.audioBitRate || "16 Bit PCM"},
    recording: {folder: "rec", filenameFormat: "{0}", wavRecord: take.wav === true, recorders: take.recorders}}));
if (take.size) {
    clipAndOverlays("flash_beep.mp4", ["overlay0.mp4", "overlay120.mp4", "overlay240.mp4"]);
} else {
    var still = kvn.addInput("Image", JSON.stringify({path: take.still}));
    kvn.exec("Cut", still);
    waitFor(function () {
        return kvn.outputPixels("10,10;200,50;300,300;600,20").split(";").some(function (p) {
            var c = p.split(",").map(Number);
            return c[0] + c[1] + c[2] > 120;
        });
    }, "the still picture on the Output", 20000);
    kvn.exec("AudioTestTone", "", "Master,Tone");
}
var error = kvn.exec("StartRecording");
kvn.log(error === "" ? "recording" : "start failed: " + error);
"started";
