// The Replay input on programme plays the recording: first without cameras
// (the placeholder names the settings), then with a camera not recording
// yet (it waits for video), then recording the timecode fixture. "ReplaySetTimecode" to a recorded moment shows that moment's
// picture (replay_input.check.sh reads its burnt-in timecode with tesseract
// against the recorded packet and compares the pattern with the fixture's
// frame); "ReplayPlay" at speed 1.0 carries the recorded tone to the input's
// meter, at 0.5 it is silent; live pass-through shows the camera input's
// current picture, not the last recorded one.
// time-limit: 150
function recorders() { return JSON.parse(kvn.hook("replay.recorders")); }
function stats(key) { return JSON.parse(kvn.sourceStats(key)); }
function peak(key) { return Math.max.apply(null, kvn.postMeters(key).split(",").map(Number)); }
function view(key) { return "Input" + input(key).number; }

kvn.updateSettings(JSON.stringify({display: {outputSize: "1280x720", frameRate: "PAL 25p"}}));
// The session folder as its folder field would choose it: only there may
// a Replay input record, outside the data and recording folders.
kvn.chooseFolder("session");
var replay = kvn.addInput("Replay", JSON.stringify({replay: {folder: "session", size: "640x360"}}));
kvn.exec("Cut", replay);
waitFor(function () { return stats(replay).width === 1280; }, "the placeholder picture", 10000);
expectTrue(kvn.saveView(view(replay), "placeholder.png"), "the placeholder saved");
kvn.log("expect-text placeholder.png 0,380,1280,60 Select cameras in the Instant Replay settings");
kvn.log("expect-text placeholder.png 0,200,1280,260 Instant Replay");

kvn.updateSettings(JSON.stringify({display: {outputSize: "640x360"}}));
var clip = kvn.addInput("Video", JSON.stringify({path: "timecode.mkv"}));
waitFor(function () { return input(clip).duration > 3000; }, "the clip opens", 15000);
kvn.exec("LoopOn", clip);
kvn.exec("AudioOn", clip);
kvn.exec("Play", clip);
kvn.patchInput(replay, JSON.stringify({source: {replay: {cameras: [clip]}}}));
waitFor(function () { return stats(replay).width === 1280 && recorders().cameras["0"] !== undefined; },
        "the placeholder of a camera not recording", 10000);
expectTrue(kvn.saveView(view(replay), "waiting.png"), "the waiting placeholder saved");
kvn.log("expect-text waiting.png 0,190,640,30 Waiting for recorded video");
expectEqual(kvn.exec("ReplayStartRecording"), "", "recording starts");
kvn.exec("AudioOn", replay);
waitFor(function () { var c = recorders().cameras["0"]; return c && c.last - c.first >= 3000; },
        "3 s recorded", 30000);

// A recorded moment: the record 1.5 s in, asked for just after its time.
var first = recorders().cameras["0"].first;
var record = JSON.parse(kvn.hook("replay.lookup", JSON.stringify({camera: 0, times: [first + 1500]})))[0];
var at = Math.ceil(record.time);
expectEqual(kvn.exec("ReplaySetTimecode", "", new Date(at).toISOString()), "", "jump to the moment");
waitFor(function () { return Math.floor(stats(replay).ptsUs / 1000) === Math.floor(record.time); },
        "the moment's picture on the Replay input", 10000);
expectTrue(kvn.saveView(view(replay), "moment.png"), "the moment saved");
kvn.log("replay-moment " + record.offset + " " + record.length);

expectEqual(kvn.exec("ReplayPlay"), "", "play at speed 1.0");
waitFor(function () { return peak(replay) > 0.15; }, "the recorded tone on the Replay input's meter", 10000);
expectEqual(kvn.exec("ReplaySetSpeed", "", "0.5"), "", "half speed");
waitFor(function () { return peak(replay) < 0.005; }, "silence at half speed", 10000);

// Live pass-through: recording stops, the clip plays on and is paused later.
expectEqual(kvn.exec("ReplayStopRecording"), "", "recording stops");
var last = recorders().cameras["0"].last;
kvn.sleep(1500);
kvn.exec("Pause", clip);
kvn.sleep(300);
kvn.patchInput(replay, JSON.stringify({source: {replay: {liveSources: true}}}));
expectEqual(kvn.exec("ReplayLive"), "", "live");
waitFor(function () { return stats(replay).ptsUs === stats(clip).ptsUs; },
        "the camera input's picture on the Replay input", 10000);
expectTrue(kvn.saveView(view(clip), "camera.png"), "the camera input saved");
expectTrue(kvn.saveView(view(replay), "live.png"), "the live Replay input saved");
var newest = JSON.parse(kvn.hook("replay.lookup", JSON.stringify({camera: 0, times: [last + 1000]})))[0];
kvn.log("replay-newest " + newest.offset + " " + newest.length);
"replay input ok";
