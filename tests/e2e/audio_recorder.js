// The Audio Recorder driven by its named functions: the errors a start can
// meet, a 3 s take of the master's test tone (judged by
// audio_recorder_files.sh with ffprobe and ffmpeg after the run), the toggle,
// the window shown and hidden, and a take still running when the program
// quits (the files must come out complete).
function recorder(patch) {
    kvn.updateSettings(JSON.stringify({ext: {audioRecorder: patch}}));
}
const master = [{name: "", source: "Master", inputs: [], enabled: true}];

const listed = JSON.parse(kvn.functions()).filter(f => f.name.indexOf("AudioRecord") >= 0);
expectEqual(listed.map(f => f.name + "/" + f.category).join(" "),
            "StartAudioRecording/Audio StopAudioRecording/Audio StartStopAudioRecording/Audio "
            + "AudioRecorderShowHide/General", "the recorder's functions");

// Nothing stored: one track without inputs; the folder is made all the same.
expectEqual(kvn.exec("StopAudioRecording"), "", "stop while idle");
expectEqual(kvn.exec("StartAudioRecording"), "No track to record: tick inputs for a track (Audio Recorder)",
            "a start with nothing to record");
const fallback = JSON.parse(kvn.settings()).recording.folder || "home/Documents/Kavren";
expectEqual(kvn.fileExists(fallback), true, "the fallback folder " + fallback);
recorder({tracks: master, folder: "/proc/kavren-takes"});
expectEqual(kvn.exec("StartAudioRecording"), "Unable to create the folder /proc/kavren-takes",
            "a folder on a read-only file system");

// The take the judge checks: 3 s of the 1 kHz tone at -18 dBFS on the master.
recorder({tracks: master, folder: "take"});
expectEqual(kvn.exec("AudioTestTone", "", "M,Tone"), "", "the test tone");
// The take starts once the master carries the tone (-18 dBFS on its meters).
eventually(function () {
    var levels = kvn.meters().split(",").map(Number);
    expectTrue(Math.abs(levels[0] - 0.1259) < 0.01 && Math.abs(levels[1] - 0.1259) < 0.01, "the tone's meters: " + kvn.meters());
});
const asked = Date.now();
expectEqual(kvn.exec("StartAudioRecording"), "", "start");
const began = Date.now();
expectEqual(kvn.exec("StartAudioRecording"), "", "start while recording");
while (Date.now() - began < 3000)  // kvn.sleep alone may come back early
    kvn.sleep(Math.min(100, 3000 - (Date.now() - began)));
const stopping = Date.now();
expectEqual(kvn.exec("StopAudioRecording"), "", "stop");
// The judge holds the file's length between the two spans: on a loaded
// machine the script may wake well after its 3 s.
kvn.log("take ran between " + (stopping - began) + " and " + (Date.now() - asked) + " ms");

// The toggle, and the window twice.
recorder({tracks: master, folder: "toggle"});
expectEqual(kvn.exec("StartStopAudioRecording"), "", "toggle on");
kvn.sleep(700);
expectEqual(kvn.exec("StartStopAudioRecording"), "", "toggle off");
expectEqual(kvn.exec("StartStopAudioRecording"), "", "toggle on again");
kvn.sleep(500);
expectEqual(kvn.exec("StartStopAudioRecording"), "", "toggle off again");
function recorderOpen() {
    return kvn.windows().split("|").indexOf("Audio Recorder") >= 0;
}
expectEqual(kvn.exec("AudioRecorderShowHide"), "", "show");
eventually(function () { expectEqual(recorderOpen(), true, "the window after the first call"); });
expectEqual(kvn.exec("AudioRecorderShowHide"), "", "hide");
eventually(function () { expectEqual(recorderOpen(), false, "the window after the second call"); });

// A take the quit must finish.
recorder({tracks: master.concat([{name: "Mic: A/B", source: "Bus A", inputs: [], enabled: true}]),
          folder: "quit"});
expectEqual(kvn.exec("StartAudioRecording"), "", "the take cut short by quitting");
kvn.sleep(1200);
kvn.requestQuit("quit");
"audio recorder ok";
