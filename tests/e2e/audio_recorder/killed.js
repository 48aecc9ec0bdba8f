// Started by audio_recorder_killed.sh, which kills the program mid-take.
kvn.updateSettings(JSON.stringify({ext: {audioRecorder: {
    tracks: [{name: "Killed", source: "Master", inputs: [], enabled: true}], folder: "killed"}}}));
kvn.exec("AudioTestTone", "", "M,Tone");
const error = kvn.exec("StartAudioRecording");
kvn.log(error === "" ? "recording" : "start failed: " + error);
"started";
