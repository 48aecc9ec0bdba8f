// Started by record_killed.sh, which kills the program 3 s into the take:
// the recorders of "take.json" (Recording and Recording 2, and the WAV
// recording when it asks) record a red output with the master tone.
var take = JSON.parse(kvn.readFile("take.json"));
take.recorders.forEach(function (recorder) {
    recorder.size = "";
    recorder.frameRate = "";
    recorder.hwEncoder = false;
});
kvn.updateSettings(JSON.stringify({
    display: {outputSize: "640x360", frameRate: "PAL 25p"},
    audio: {bitRate: take.audioBitRate || "16 Bit PCM"},
    recording: {folder: "rec", filenameFormat: "{0}", wavRecord: take.wav === true, recorders: take.recorders}}));
var red = kvn.addInput("Colour", '{"colour":"#FF0000"}');
kvn.exec("Cut", red);
kvn.exec("AudioTestTone", "", "Master,Tone");
var error = kvn.exec("StartRecording");
kvn.log(error === "" ? "recording" : "start failed: " + error);
"started";
