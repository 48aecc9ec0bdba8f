// A clip of one second looping on air in a show at its own rate (25p):
// recorded, every pass shows each of its 25 pictures once, in order, and
// the master's recording over five loops is one unbroken tone (the sound
// written ahead of the last picture is heard, not dropped at the loop).
// clip_sound_loop.check.sh decodes the pictures and listens as
// sound_loop.check.sh does.
kvn.updateSettings(JSON.stringify({display: {outputSize: "320x180", frameRate: "PAL 25p"}}));
while (show().inputs.length > 0)
    kvn.exec("RemoveInput", show().inputs[0].key);
var work = kvn.readFile("work-folder.txt");
var clip = kvn.addInput("Video", JSON.stringify({path: work + "/clip.mkv"}));
kvn.patchInput(clip, JSON.stringify({title: "Clip", loop: true, audio: {autoMix: false}}));
waitFor(function () { return input(clip).duration > 900; }, "the clip's report");
expectEqual(kvn.exec("Cut", clip), "", "the cut");
expectEqual(kvn.exec("AudioOn", clip), "", "its sound on");
expectEqual(kvn.exec("Play", clip), "", "play");
waitFor(function () { return Number(kvn.postMeters(clip).split(",")[0]) > 0.05; }, "the tone on its meter");

kvn.updateSettings(JSON.stringify({ext: {audioRecorder: {
    tracks: [{name: "", source: "Master", inputs: [], enabled: true}], folder: "take"}}}));
expectEqual(kvn.exec("StartAudioRecording"), "", "the recording");
var session = {
    kind: "record", index: 0, name: "Recording", file: "loop.mkv", audioSource: "Master",
    view: {kind: 1},
    video: {codec: "h264", hardware: false, preset: "ultrafast", width: 320, height: 180,
            fpsNum: 25, fpsDen: 1, bitrateKbps: 4000, noSceneCut: true},
    audio: {codec: "aac", channels: 2},
    sinks: [{url: "loop.mkv", format: "matroska", target: "loop.mkv"}]
};
var started = JSON.parse(kvn.hook("outputs.session", JSON.stringify(session)));
if (started.error)
    throw new Error("the session did not start: " + started.error);
// Counted on the clip's own position, which goes back at every loop.
var loops = 0, last = input(clip).position;
waitFor(function () {
    var now = input(clip).position;
    if (now < last)
        ++loops;
    last = now;
    return loops >= 5;
}, 30000, "five loops of the clip");
kvn.sleep(300);
var stopped = JSON.parse(kvn.hook("outputs.stop", started.id));
expectEqual(stopped[0].error, "", "the session's error");
expectEqual(kvn.exec("StopAudioRecording"), "", "stopping the recording");
"ok";
