// A sound file of one second looping: the master's recording over five of
// its loops is one unbroken tone (sound_loop.check.sh listens for the
// click a lost, repeated or silent stretch leaves where the file starts
// again).
while (show().inputs.length > 0)
    kvn.exec("RemoveInput", show().inputs[0].key);
var work = kvn.readFile("work-folder.txt");
var tone = kvn.addInput("AudioFile", JSON.stringify({path: work + "/tone.wav"}));
kvn.patchInput(tone, JSON.stringify({title: "Bed", loop: true, audio: {autoMix: false}}));
waitFor(function () { return input(tone).duration > 900; }, "the file's report");
kvn.exec("Play", tone);
waitFor(function () { return Number(kvn.postMeters(tone).split(",")[0]) > 0.05; }, "the tone on its meter");

kvn.updateSettings(JSON.stringify({ext: {audioRecorder: {
    tracks: [{name: "", source: "Master", inputs: [], enabled: true}], folder: "take"}}}));
expectEqual(kvn.exec("StartAudioRecording"), "", "the recording");
// Counted on the file's own position, which goes back at every loop.
var loops = 0, last = input(tone).position;
waitFor(function () {
    var now = input(tone).position;
    if (now < last)
        ++loops;
    last = now;
    return loops >= 5;
}, 30000, "five loops of the file");
kvn.sleep(300);
expectEqual(kvn.exec("StopAudioRecording"), "", "stopping the recording");
"ok";
