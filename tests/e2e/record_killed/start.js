// Started by record_killed.sh, which kills the program 6 s into the take:
// the recorders of "take.json" (Recording and Recording 2, and the WAV
// recording when it asks) record a still picture of noise ("still.png")
// with the master tone. The H.264 and HEVC encoders' frame threads and
// look-ahead hold 0.4 s of pictures, which no file can keep.
var take = JSON.parse(kvn.readFile("take.json"));
take.recorders.forEach(function (recorder) {
    recorder.size = "";
    recorder.frameRate = "";
    recorder.hwEncoder = false;
});
kvn.updateSettings(JSON.stringify({
    display: {outputSize: "640x360", frameRate: "PAL 50p"},
    audio: {bitRate: take.audioBitRate || "16 Bit PCM"},
    recording: {folder: "rec", filenameFormat: "{0}", wavRecord: take.wav === true, recorders: take.recorders}}));
var still = kvn.addInput("Image", JSON.stringify({path: take.still}));
kvn.exec("Cut", still);
waitFor(function () {
    return kvn.outputPixels("10,10;200,50;300,300;600,20").split(";").some(function (p) {
        var c = p.split(",").map(Number);
        return c[0] + c[1] + c[2] > 120;
    });
}, "the still picture on the Output", 20000);
kvn.exec("AudioTestTone", "", "Master,Tone");
var error = kvn.exec("StartRecording");
kvn.log(error === "" ? "recording" : "start failed: " + error);
"started";
