// A clip of 25 pictures a second looping between its marks (1.0 to 1.4 s,
// ten pictures) in a 50p show, recorded: every picture stands two frames,
// the last as long as the others, and the seek back to the mark-in (which
// decodes from the group's start) holds nothing up, so each pass lasts 20
// frames (clip_loop.check.sh decodes the recording).
function input(key) {
    return JSON.parse(kvn.state()).inputs.filter(function (i) { return i.key === key; })[0];
}
kvn.updateSettings(JSON.stringify({display: {outputSize: "320x180", frameRate: "PAL 50p"}}));
var clip = kvn.addInput("Video", JSON.stringify({path: "steps.mp4"}));
waitFor(function () { return input(clip).duration > 0; }, 10000, "the clip opens");
kvn.patchInput(clip, JSON.stringify({markIn: 1000, markOut: 1400}));
expectEqual(kvn.exec("LoopOn", clip), "", "looping");
expectEqual(kvn.exec("Cut", clip), "", "the cut");
expectEqual(kvn.exec("Play", clip), "", "play");
waitFor(function () { return input(clip).position > 0; }, 10000, "the clip plays");

var session = {
    kind: "record", index: 0, name: "Recording", file: "loop.mkv", audioSource: "Master",
    view: {kind: 1},
    video: {codec: "h264", hardware: false, preset: "ultrafast", width: 320, height: 180,
            fpsNum: 50, fpsDen: 1, bitrateKbps: 4000, noSceneCut: true},
    audio: {codec: "aac", channels: 2},
    sinks: [{url: "loop.mkv", format: "matroska", target: "loop.mkv"}]
};
var started = JSON.parse(kvn.hook("outputs.session", JSON.stringify(session)));
if (started.error)
    throw new Error("the session did not start: " + started.error);
// Eight passes of the clip.
waitFor(function () { return JSON.parse(kvn.hook("outputs.stats")).some(function (s) { return s.frames >= 170; }); },
        30000, "170 frames recorded");
var stopped = JSON.parse(kvn.hook("outputs.stop", started.id));
expectEqual(stopped[0].error, "", "the session's error");
"clip loop ok";
