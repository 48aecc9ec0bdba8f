// The instant replay records: a looping test pattern with a timecode and a
// 1 kHz tone, and a Replay input with cameras [that input, "Output", an
// input that does not exist], recording into the session folder "session".
// After some 4 s of pictures
// the session is rebuilt on the same folder (a quality change), which must
// append to the files; then the Replay input goes and the files are closed.
// replay_record.check.sh judges the files from outside (ffprobe, ffmpeg's
// astats and the index records).
function recorders() { return JSON.parse(kvn.hook("replay.recorders")); }

kvn.updateSettings(JSON.stringify({display: {outputSize: "640x360", frameRate: "PAL 25p"}}));
var clip = kvn.addInput("Video", JSON.stringify({path: "timecode.mkv"}));
waitFor(function () { return input(clip).duration > 3000; }, "the clip opens", 15000);
expectEqual(kvn.exec("LoopOn", clip), "", "looping");
kvn.exec("Cut", clip);
kvn.exec("AudioOn", clip);
kvn.exec("Play", clip);

// The session folder as its folder field would choose it: only there may
// a Replay input record, outside the data and recording folders.
kvn.chooseFolder("session");
var replay = kvn.addInput("Replay", JSON.stringify({replay: {
    cameras: [clip, "Output", "no-such-input"], recording: true, folder: "session", size: "640x360"}}));
waitFor(function () { var r = recorders(); return r.recording && r.cameras["0"] && r.cameras["0"].records > 0; },
        "the first pictures", 15000);
var first = recorders();
expectTrue(/session\/cam1\.mjpg$/.test(first.cameras["0"].data), "camera 1 records Motion JPEG: " + first.cameras["0"].data);
expectTrue(/session\/Clips\/cam1\./.test(first.cameras["16"].data), "the Clips recorder");
expectTrue(first.cameras["2"] !== undefined, "a camera naming a missing input still has its recorder");
expectEqual(first.audio["0"].tap && first.audio["-1"].tap, true, "the sound taps");
waitFor(function () { var c = recorders().cameras["0"]; return c.last - c.first >= 4000; }, "4 s of pictures", 30000);
var before = recorders();
kvn.log("replay-first " + JSON.stringify(before));

// The same folder again: the files grow, the first time stays.
kvn.patchInput(replay, JSON.stringify({source: {replay: {quality: "SQ"}}}));
waitFor(function () { var c = recorders().cameras["0"]; return c && c.records > before.cameras["0"].records + 10; },
        "the rebuilt session appends", 20000);
var after = recorders();
expectEqual(after.cameras["0"].first, before.cameras["0"].first, "the first picture's time");
expectEqual(after.cameras["1"].first, before.cameras["1"].first, "the Output's first picture's time");
expectTrue(after.audio["-1"].frames > before.audio["-1"].frames, "the master sound grows");
expectEqual(kvn.exec("RemoveInput", replay), "", "the Replay input goes");
waitFor(function () { return recorders().cameras["0"] === undefined; }, "the session ends");
kvn.log("replay-recorded " + JSON.stringify(after));
"replay record ok";
