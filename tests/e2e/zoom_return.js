// The return feed through the stand-in, which plays the meeting: it writes
// the newest return picture of each "ret" as a PNG and its sound as a WAV
// (zoom_return.check.sh decodes both), logs the rate it sees, asks for
// another size, and loops the picture back as the participant "Loopback".
// The programme is green, Output 2 red; the sound is a 440 Hz tone beside
// Anna's 1 kHz, which the mix-minus leaves out. Then the production's rate
// changes, the meeting asks for 4:3, and the sources switch off and on again.
// env: KVN_ZOOM_SIMULATE=1
// env: KVN_ZOOM_SIM_ARGS=--participants Anna --loopback --record record.jsonl --control control.jsonl
function waitMs(ms) {  // kvn.sleep alone may come back early
    var until = Date.now() + ms;
    while (Date.now() < until)
        kvn.sleep(Math.min(100, until - Date.now()));
}
function zoom() { return JSON.parse(kvn.route("zoom")); }
function received(t) {
    return jsonLines("record.jsonl")
        .filter(function (m) { return m.t === t; });
}
var steps = "";
function step(s) {
    steps += JSON.stringify(s) + "\n";
    kvn.writeFile("control.jsonl", steps);
}
function rates() {
    return kvn.readFile("data/logs/kavren.log").split("\n").map(function (l) {
        var m = /Zoom plug-in: return video (\d+)x(\d+) (\d+) fps/.exec(l);
        return m ? {w: Number(m[1]), h: Number(m[2]), fps: Number(m[3])} : null;
    }).filter(function (r) { return r; });
}
function setup(change) {  // stored with the Zoom inputs, then applied by joining the same meeting
    kvn.patchInput(anna, JSON.stringify({source: {params: {meeting: change}}}));
    expectEqual(kvn.exec("ZoomJoinMeeting", anna, "123456789"), "", "the same meeting, set up anew");
}
function view(key, png) {
    expectTrue(kvn.saveView("Input " + input(key).number, png), "saving " + png);
}
kvn.updateSettings(JSON.stringify({display: {outputSize: "640x360", frameRate: "PAL 50p"}}));
var work = kvn.readFile("work-folder.txt");
var green = kvn.addInput("Colour", '{"colour":"#00C000"}');
var red = kvn.addInput("Colour", '{"colour":"#C00000"}');
expectEqual(kvn.exec("Cut", green), "", "the programme green");
expectEqual(kvn.exec("SetOutput2", red, "Input"), "", "Output 2 red");
var tone = kvn.addInput("AudioFile", JSON.stringify({path: work + "/tone.wav"}));
kvn.patchInput(tone, JSON.stringify({title: "Tone", loop: true}));
waitFor(function () { return input(tone).duration > 1000; }, 5000, "the tone's report");
kvn.exec("Play", tone);
var anna = kvn.addInput("Zoom", JSON.stringify({params: {participant: "Anna"}}));
var loop = kvn.addInput("Zoom", JSON.stringify({params: {participant: "Loopback", audio: "Mixed"}}));
expectEqual(kvn.exec("ZoomJoinMeeting", anna, "123456789"), "", "ZoomJoinMeeting");
waitFor(function () { return zoom().state === "connected" && received("ret").length === 1; }, 15000,
        "connected: " + kvn.route("zoom"));
expectEqual(received("ret")[0], {audio: true, fps: 30, h: 720, t: "ret", video: true, w: 1280}, "the first ret");
[anna].forEach(function (key) {  // Anna heard on the master whether on air or not
    expectEqual(kvn.exec("AudioAutoOff", key), "", "off auto mixing");
    expectEqual(kvn.exec("AudioOn", key), "", "on");
});

// The picture: 30 a second from a 50p production, green; looped back on "Loopback".
waitFor(function () { return rates().some(function (r) { return r.w === 1280 && r.h === 720; }); }, 8000,
        "the stand-in's rate line");
kvn.log("return rates at 50p: " + JSON.stringify(rates()));
waitFor(function () { return zoom().inputs[1].frames > 10; }, 5000, "the loop back on input " + input(loop).number);
view(loop, "loopback-green.png");
kvn.log("expect-pixel loopback-green.png 320,180 #00C000 12");
kvn.log("expect-media record-return-1-1280x720.png stream:0:width=1280");
kvn.log("expect-media record-return-1-1280x720.png stream:0:height=720");
kvn.log("expect-pixel record-return-1-1280x720.png 640,360 #00C000 12");

// The master holds Anna's tone beside the 440 Hz; the return sound only the 440 Hz (the check).
kvn.updateSettings(JSON.stringify({ext: {audioRecorder: {folder: "take", tracks: [
    {name: "master", source: "Master", inputs: [], enabled: true}]}}}));
expectEqual(kvn.exec("StartAudioRecording"), "", "recording the master");
waitMs(2000);
expectEqual(kvn.exec("StopAudioRecording"), "", "stop");

// The production's rate: 60p still gives 30 a second (every second frame
// rendered), 25p gives 25 (every frame): the pictures the stand-in counts
// against the frames the program renders over the same hundred frames
// (the two counts read a moment apart at each end: a few frames either way).
function returnPictures() {
    function counts() {
        return kvn.readFile("data/logs/kavren.log").split("\n").map(function (l) {
            var m = /Zoom plug-in: return pictures (\d+)/.exec(l);
            return m ? Number(m[1]) : null;
        }).filter(function (n) { return n !== null; });
    }
    var before = counts().length;
    step({count: true});
    waitFor(function () { return counts().length > before; }, 10000, "the stand-in's count");
    return counts()[counts().length - 1];
}
function rendered() { return Number(kvn.renderGaps().split(",")[1]); }
[["NTSC 60p", 60], ["PAL 25p", 25]].forEach(function (c) {
    kvn.updateSettings(JSON.stringify({display: {frameRate: c[0]}}));
    waitMs(1500);
    kvn.renderGapsStart();
    var first = returnPictures(), from = rendered();
    waitFor(function () { return rendered() >= from + 100; }, 60000, "a hundred frames rendered at " + c[0]);
    var got = returnPictures() - first, frames = rendered() - from;
    var expected = Math.round(frames * Math.min(1, 30 / c[1]));
    kvn.log("return pictures at " + c[0] + ": " + got + " for " + frames + " frames rendered");
    expectTrue(Math.abs(got - expected) <= Math.max(4, expected / 12),
               c[0] + " gives " + got + " pictures for " + frames + " rendered frames");
});
kvn.updateSettings(JSON.stringify({display: {frameRate: "PAL 50p"}}));

// The meeting asks for 4:3: black bars above and below.
step({retsize: [640, 480]});
waitFor(function () { return kvn.fileExists("record-return-1-640x480.png"); }, 5000, "the 640x480 return picture");
waitMs(1200);  // the stand-in writes the newest once a second
kvn.log("expect-media record-return-1-640x480.png stream:0:width=640");
kvn.log("expect-pixel record-return-1-640x480.png 320,30 #000000 6");
kvn.log("expect-pixel record-return-1-640x480.png 320,59 #000000 6");
kvn.log("expect-pixel record-return-1-640x480.png 320,61 #00C000 12");
kvn.log("expect-pixel record-return-1-640x480.png 320,240 #00C000 12");
kvn.log("expect-pixel record-return-1-640x480.png 320,418 #00C000 12");
kvn.log("expect-pixel record-return-1-640x480.png 320,450 #000000 6");

// No picture and no sound: "ret" says so, and nothing comes.
setup({videoSource: "None", audioSource: "None"});
waitFor(function () { return received("ret").length === 2; }, 5000, "the second ret");
expectEqual([received("ret")[1].video, received("ret")[1].audio], [false, false], "neither comes back");
waitMs(1000);

// Output 2's red at 1280 x 720 again, and bus C with the tone alone on it.
step({retsize: [1280, 720]});
expectEqual(kvn.exec("AudioBusOn", tone, "C"), "", "the tone on bus C");
expectEqual(kvn.exec("AudioBusOff", tone, "M"), "", "and off the master");
setup({videoSource: "Output 2", audioSource: "Bus C"});
waitFor(function () { return received("ret").length === 3; }, 5000, "the third ret");
expectEqual([received("ret")[2].video, received("ret")[2].audio], [true, true], "both come back");
waitFor(function () { return kvn.fileExists("record-return-3-1280x720.png"); }, 5000, "Output 2's picture");
waitMs(2500);
view(loop, "loopback-red.png");
kvn.log("expect-pixel loopback-red.png 320,180 #C00000 12");
kvn.log("expect-pixel record-return-3-1280x720.png 640,360 #C00000 12");

"zoom return ok";
