// The participants of a simulated meeting on three Zoom inputs: pictures
// (decoded from saved views), titles, cards read by tesseract, the frame
// and sound counters of /zoom, the master's sound in a recording
// (zoom_media.check.sh band-passes it), then steps of the meeting played
// by the stand-in as the script appends them to its control file: a camera
// going off, a share, a participant joining, a speaker firing a trigger, a
// deleted input, and the meeting left. The return picture, judged by
// zoom_return, is asked small here: only its block's clean-up counts.
// env: KVN_ZOOM_SIMULATE=1
// env: KVN_ZOOM_SIM_ARGS=--participants Anna,Ben --record record.jsonl --control control.jsonl --retsize 320 180
function waitMs(ms) {  // kvn.sleep alone may come back early
    var until = Date.now() + ms;
    while (Date.now() < until)
        kvn.sleep(Math.min(100, until - Date.now()));
}
function zoom() { return JSON.parse(kvn.route("zoom")); }
function zoomInput(key) { return zoom().inputs.filter(function (i) { return i.key === key; })[0]; }
function received() {
    return jsonLines("record.jsonl")
        .filter(function (m) { return m.t; });
}
var steps = "";
function step(s) {
    steps += JSON.stringify(s) + "\n";
    kvn.writeFile("control.jsonl", steps);
}
// 25p: the judged rates are the meeting's own, counted as they arrive.
kvn.updateSettings(JSON.stringify({display: {outputSize: "1280x720", frameRate: "PAL 25p"}}));
var a = kvn.addInput("Zoom", JSON.stringify({params: {participant: ""}}));
var b = kvn.addInput("Zoom", JSON.stringify({params: {participant: "Ben"}}));
var c = kvn.addInput("Zoom", JSON.stringify({params: {participant: "Cara"}}));
expectEqual(kvn.exec("ZoomJoinMeeting", a, "123456789"), "", "ZoomJoinMeeting");
waitFor(function () {
    var z = zoom();
    return z.state === "connected" && z.inputs[0].frames > 10 && z.inputs[1].frames > 10;
}, 15000, "pictures on inputs 1 and 2: " + kvn.route("zoom"));
waitFor(function () { return input(a).title === "Anna" && input(b).title === "Ben"; }, 5000, "the titles");
expectEqual(input(c).title, "Zoom", "no participant, no new title");
expectEqual([zoomInput(a).participant, zoomInput(b).participant, zoomInput(c).participant], ["Anna", "Ben", ""],
            "routed participants");

function view(key, png) {
    expectTrue(kvn.saveView("Input " + input(key).number, png), "saving " + png);
}
view(a, "anna.png");
kvn.log("expect-pixel anna.png 640,360 #FF0000 12");
kvn.log("expect-pixel anna.png 200,600 #FF0000 12");
view(b, "ben.png");
kvn.log("expect-pixel ben.png 640,360 #0000FF 12");
view(c, "cara.png");
// Read in two parts: this large, tesseract takes the lone "is" for "Is".
kvn.log("expect-text cara.png 40,400,1200,100 Cara");
kvn.log("expect-text cara.png 40,400,1200,100 not in the meeting");
kvn.log("expect-colour cara.png 0,170,1280,200 #2D8CFF 4");

// About 30 pictures and 48000 sound frames a second.
var before = zoomInput(a), t0 = Date.now();
waitMs(1500);
var after = zoomInput(a), seconds = (Date.now() - t0) / 1000;
var fps = (after.frames - before.frames) / seconds, rate = (after.audioFrames - before.audioFrames) / seconds;
kvn.log("zoom media: " + fps.toFixed(1) + " pictures/s, " + rate.toFixed(0) + " sound frames/s");
expectTrue(fps > 24 && fps < 36, "pictures a second: " + fps);
expectTrue(rate > 42000 && rate < 54000, "sound frames a second: " + rate);

// Four seconds of the master (the participants heard whether on air or not).
[a, b].forEach(function (key) {
    expectEqual(kvn.exec("AudioAutoOff", key), "", "sound off auto mixing");
    expectEqual(kvn.exec("AudioOn", key), "", "sound on");
});
waitMs(500);
kvn.updateSettings(JSON.stringify({ext: {audioRecorder: {folder: "take", tracks: [
    {name: "master", source: "Master", inputs: [], enabled: true}]}}}));
expectEqual(kvn.exec("StartAudioRecording"), "", "recording the master");
waitMs(4000);
expectEqual(kvn.exec("StopAudioRecording"), "", "stop");

// Ben's camera goes off: a card with his name, the subscription ends, his sound stays.
var benUser = received().filter(function (m) { return m.t === "sub" && m.user === 102; })[0];
var benSound = received().filter(function (m) { return m.t === "audio" && m.user === 102; })[0];
var seen = received().length;
step({camera: ["Ben", false]});
waitFor(function () {
    return received().slice(seen).some(function (m) { return m.t === "unsub" && m.stream === benUser.stream; });
}, 5000, "Ben's picture stream ends");
waitMs(300);
expectEqual(received().slice(seen).map(function (m) { return m.t; }), ["unsub"], "only the picture stream ends");
view(b, "ben-camera-off.png");
kvn.log("expect-text ben-camera-off.png 40,530,1200,60 Camera off");
kvn.log("expect-text ben-camera-off.png 40,440,1200,80 Ben");
kvn.log("expect-text ben-camera-off.png 520,170,240,240 B");
var sound = zoomInput(b).audioFrames;
waitFor(function () { return zoomInput(b).audioFrames > sound + 9600; }, 3000, "Ben's sound goes on");

// Anna shares, input 1 follows with "Auto".
kvn.patchInput(a, JSON.stringify({source: {params: {participant: "", data: "Auto"}}}));
step({share: ["Anna", true]});
waitFor(function () { return input(a).width === 1920; }, 8000, "the share's size on input 1: " + JSON.stringify(input(a)));
view(a, "share.png");
kvn.log("expect-pixel share.png 960,540 #FFFF00 12");

// Cara joins: input 3 subscribes her with no action.
step({join: "Cara"});
waitFor(function () { return received().some(function (m) { return m.t === "sub" && m.user === 103; }); }, 5000,
        "Cara's subscription");
waitFor(function () { return zoomInput(c).frames > 5 && input(c).title === "Cara"; }, 5000, "Cara on input 3");
view(c, "cara-joined.png");
kvn.log("expect-pixel cara-joined.png 640,360 #00FF00 12");

// Ben speaks; the trigger on input 2 cuts to it.
kvn.patchInput(b, JSON.stringify({triggers: [{trigger: "OnZoomActiveSpeaker", function: "Cut"}]}));
step({speaker: "Ben"});
waitFor(function () { return show().active === b; }, 5000, "input 2 cut in by the speaker's trigger: " + show().active);

// Ben's camera back on, then deleting input 2 ends both its streams.
seen = received().length;
step({camera: ["Ben", true]});
waitFor(function () {
    return received().slice(seen).some(function (m) { return m.t === "sub" && m.user === 102; });
}, 5000, "Ben's picture again");
var benPicture = received().slice(seen).filter(function (m) { return m.t === "sub" && m.user === 102; })[0].stream;
seen = received().length;
expectEqual(kvn.exec("RemoveInput", b), "", "input 2 removed");
waitFor(function () {
    var fresh = received().slice(seen);
    return fresh.some(function (m) { return m.t === "unsub" && m.stream === benPicture; }) &&
           fresh.some(function (m) { return m.t === "unaudio" && m.stream === benSound.stream; });
}, 5000, "both of input 2's streams end");

// Leaving: the titles go back to "Zoom".
expectEqual(kvn.exec("ZoomLeaveMeeting"), "", "ZoomLeaveMeeting");
waitFor(function () { return input(a).title === "Zoom" && input(c).title === "Zoom"; }, 5000,
        "titles back: " + input(a).title + ", " + input(c).title);
"zoom media ok";
