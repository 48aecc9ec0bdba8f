// Started by record_killed.sh, which kills the program 3 s into the take:
// the recorders of "take.json" (Recording and Recording 2, and the WAV
// recording when it asks) record a red output with the master tone. At 50p
// the H.264 encoder's frame threads and look-ahead (some 20 pictures on a
// many-core machine) hold 0.4 s of pictures, which no file can keep.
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
var red = kvn.addInput("Colour", '{"colour":"#FF0000"}');
kvn.exec("Cut", red);
kvn.exec("AudioTestTone", "", "Master,Tone");
var error = kvn.exec("StartRecording");
kvn.log(error === "" ? "recording" : "start failed: " + error);
"started";
