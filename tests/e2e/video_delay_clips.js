// Video Delay clips on the real program: a Video Delay input on a Colour
// input turned from red to blue one second before the save; the H.264 clip
// (codec, frame count, first and last colours judged with ffprobe and
// ffmpeg in the check), the clips List input, a second save refused while
// the first runs, the frame clock while the render thread reads the clip, a
// DV clip of a 50p show, and the recording switch.
function input(key) {
    return JSON.parse(kvn.state()).inputs.filter(function (i) { return i.key === key; })[0];
}
function params(key) {
    return input(key).source.params || {};
}
function clipsList() {
    return JSON.parse(kvn.state()).inputs.filter(function (i) {
        return i.type === "List" && i.source.params && i.source.params.videoDelayClips === true;
    });
}
function clips() {
    var lists = clipsList();
    return lists.length === 1 && lists[0].list ? lists[0].list.items : [];
}
// Waits `seconds` on the steady clock while the program renders.
function renderFor(seconds) {
    var until = kvn.renderClock() + seconds * 1000;
    waitFor(function () { return kvn.renderClock() >= until; }, seconds * 1000 + 20000, seconds + " s of frames");
}

kvn.updateSettings(JSON.stringify({display: {outputSize: "640x360", frameRate: "PAL 25p"}}));
while (JSON.parse(kvn.state()).inputs.length > 0)
    kvn.exec("RemoveInput", JSON.parse(kvn.state()).inputs[0].key);
expectTrue(kvn.exec("SaveVideoDelay").indexOf("Video Delay input not found") >= 0, "no Video Delay input");

// The first input goes to programme, so its buffer fills every frame.
var delay = kvn.addInput("VideoDelay", '{"delaySeconds": 4, "resolution": "640x360"}');
var colour = kvn.addInput("Colour", '{"colour":"#FF0000"}');
kvn.patchInput(delay, JSON.stringify({title: "Replay Cam", source: {delaySource: colour}}));
renderFor(2.5);
kvn.patchInput(colour, '{"source":{"colour":"#0000FF"}}');
renderFor(1);

// --- The H.264 clip: 2 s at 25 fps ---
// The render thread reads the buffer: a frame it takes long to draw while
// the clip is read does not stop the frame clock.
kvn.frameGapsStart();
expectEqual(kvn.execJson("SaveVideoDelay", JSON.stringify({Input: delay, Duration: "2000"})), "", "SaveVideoDelay");
kvn.stallRender(800);
expectEqual(kvn.hook("videoDelaySaving", delay), "true", "isVideoDelaySaving while saving");
expectEqual(params(delay).delaySaving, true, "the buffer frozen");
var again = kvn.execJson("SaveVideoDelay", JSON.stringify({Input: delay, Duration: "2000"}));
expectTrue(again.indexOf("A clip of this Video Delay is already being saved") >= 0, "the second save: " + again);
waitFor(function () { return clips().length === 1; }, 30000, "the clip in the clips list");
var own = kvn.frameGapsOwn().split(",").map(Number);
expectTrue(own[1] > 10 && own[0] < 400, "the frame clock while the clip was read: " + kvn.frameGapsOwn() +
           " (" + kvn.frameGapsList(50) + ")");
expectEqual(kvn.hook("videoDelaySaving", delay), "false", "isVideoDelaySaving after the save");
expectEqual(params(delay).delaySaving, false, "the buffer records again");
expectEqual(clipsList()[0].title, "Video Delay Clips", "the clips list's title");
var h264 = clips()[0].path;
expectTrue(/\/Kavren Video Delay\/Replay Cam \d{4}-\d\d-\d\d \d\d-\d\d-\d\d\.mp4$/.test(h264), "the clip's path " + h264);
expectTrue(kvn.fileExists(h264), "the clip exists");
kvn.log("clip h264 " + h264);

// --- A DV clip of a 50p show: PAL DV at 25 fps in AVI ---
kvn.updateSettings(JSON.stringify({display: {frameRate: "PAL 50p"}}));
kvn.patchInput(delay, '{"source":{"saveCodec":"DV Video Encoder"}}');
renderFor(1.5);
// Input=3 is a number, not a key: the first Video Delay input is meant.
expectEqual(kvn.execJson("SaveVideoDelay", JSON.stringify({Input: "3", Duration: "1000"})), "", "the DV save");
waitFor(function () { return clips().length === 2; }, 30000, "the DV clip in the list");
var dv = clips()[1].path;
expectTrue(/ \d\d-\d\d-\d\d(\s\(\d+\))?\.avi$/.test(dv), "the DV clip's path " + dv);
kvn.log("clip dv " + dv);

// --- The recording switch ---
expectEqual(kvn.exec("VideoDelayStopRecording", delay), "", "VideoDelayStopRecording");
expectEqual(params(delay).delayRecording, false, "delayRecording off");
expectEqual(kvn.exec("VideoDelayStartStopRecording"), "", "the toggle without Input");
expectEqual(params(delay).delayRecording, true, "delayRecording on again");
expectTrue(kvn.exec("VideoDelayStopRecording", colour).indexOf("Video Delay input not found") >= 0,
           "a Colour input is refused");
"ok"
