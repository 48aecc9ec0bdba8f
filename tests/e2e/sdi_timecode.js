// The start timecode of recordings and MultiCorder files from the SDI
// output clock, as settings.json (sdi_timecode.setup.sh) and later settings
// changes set it: Free Run from its first query, Record Run over two
// recordings, Time of Day (UTC), drop-frame at 29.97p, an input's timecode
// fed by "sdiFeed" (and none once it is stale), and a MultiCorder take of
// the fed input with the input's own timecode. The script writes what each
// file should start at to expect.json; sdi_timecode.check.sh reads the
// files' tmcd tracks with ffprobe.
var expected = [];
function sdi(members) { kvn.updateSettings(JSON.stringify({ext: {decklink: {sdi: members}}})); }
function finished() { return (kvn.hook("outputs.log").match(/ finished: /g) || []).length; }
// A recording of `ms` into rec/<name>.mp4; returns the wall clock at its start.
function record(name, ms) {
    kvn.updateSettings(JSON.stringify({recording: {filenameFormat: name}}));
    var done = finished();
    var at = Date.now();
    expectEqual(kvn.exec("StartRecording"), "", "StartRecording " + name);
    kvn.sleep(ms);
    expectEqual(kvn.exec("StopRecording"), "", "StopRecording " + name);
    waitFor(function () { return finished() > done; }, 20000, name + " finished");
    return at;
}
// Frames since midnight UTC of a wall-clock time, at 25 fps.
function utcFrames(ms) { return Math.floor((ms % 86400000) / 40); }

kvn.updateSettings(JSON.stringify({
    display: {outputSize: "640x360", frameRate: "PAL 25p"},
    multiCorder: {format: "FFMPEG", ffmpegCodec: "ProRes", folder: "mc", selected: []},
    recording: {folder: "rec", recorders: [{format: "MP4", size: "320x180", frameRate: "", bitRateMbps: 1,
                                            hwEncoder: false, audio: false}]}
}));
var camera = kvn.addInput("Colour", '{"colour":"#2040C0"}');
kvn.patchInput(camera, '{"title":"Camera"}');
expectEqual(kvn.exec("Cut", camera), "", "the camera on air");
// The other members of "decklink" stay as settings.json has them.
expectEqual(JSON.parse(kvn.settings()).ext.decklink.genlock, 2, "decklink's other members");

// Free Run counts from its first query: the first recording's start.
var first = record("freerun1", 1000);
waitFor(function () { return Date.now() - first >= 3000; }, 5000, "2 s after the first recording");
record("freerun2", 1000);
expected.push({file: "rec/freerun1.mp4", frames: 10 * 3600 * 25, within: 1, fps: 25});
expected.push({file: "rec/freerun2.mp4", frames: 10 * 3600 * 25 + 75, within: 2, fps: 25});

// Record Run from 10:00:00:00 (the mode change restarts the clock): the
// second recording starts where the first one's second ended.
sdi({tcMode: "Record Run"});
record("recordrun1", 1000);
record("recordrun2", 500);
expected.push({file: "rec/recordrun1.mp4", frames: 10 * 3600 * 25, within: 1, fps: 25});
expected.push({file: "rec/recordrun2.mp4", frames: 10 * 3600 * 25 + 25, within: 2, fps: 25});

// The camera's timecode from 01:00:00:00 for 3 s, from here on.
var fed = Date.now();
expectEqual(kvn.hook("sdiFeed", JSON.stringify({key: camera, tc: "01:00:00:00", ms: 3000})), "feeding", "the feed");

sdi({tcMode: "Time of Day (UTC)"});
var utc = record("utc", 500);
expected.push({file: "rec/utc.mp4", frames: utcFrames(utc), within: 25, fps: 25});

// 29.97p: drop-frame, ';' before the frames.
kvn.updateSettings(JSON.stringify({display: {frameRate: "NTSC 29.97p"}}));
record("drop", 500);
expected.push({file: "rec/drop.mp4", drop: true});
kvn.updateSettings(JSON.stringify({display: {frameRate: "PAL 25p"}}));

// "Input": the fed camera's timecode, about 01:00:0x.
var aboutOne = {frames: 3600 * 25 + 125, within: 125, fps: 25};
sdi({tcMode: "Input", tcInput: camera});
record("input", 500);
expected.push(Object.assign({file: "rec/input.mp4"}, aboutOne));

// A MultiCorder take while the clock runs freely: the Output's file at the
// clock, the camera's at the camera's own timecode.
sdi({tcMode: "Free Run", tcStart: "05:00:00:00"});
kvn.updateSettings(JSON.stringify({multiCorder: {selected: ["Output", "Camera"]}}));
// A fresh feed for the rest: the record keeps the last one's timecode until it ticks.
fed = Date.now();
expectEqual(kvn.hook("sdiFeed", JSON.stringify({key: camera, tc: "01:00:00:00", ms: 1000})), "feeding", "the feed again");
var done = finished();
expectEqual(kvn.exec("StartMultiCorder"), "", "StartMultiCorder");
kvn.sleep(500);
expectEqual(kvn.exec("StopMultiCorder"), "", "StopMultiCorder");
waitFor(function () { return finished() >= done + 2; }, 20000, "the MultiCorder files finished");
expected.push({file: "mc/Output - *.mov", frames: 5 * 3600 * 25, within: 5, fps: 25});
expected.push(Object.assign({file: "mc/Camera - *.mov"}, aboutOne));

// 2.5 s after the feed ended the camera's timecode is stale: "Input" gives none.
sdi({tcMode: "Input", tcInput: camera});
waitFor(function () { return Date.now() - fed >= 1000 + 2500; }, 10000, "the fed timecode stale");
record("stale", 500);
expected.push({file: "rec/stale.mp4", none: true});

expectTrue(kvn.writeFile("expect.json", JSON.stringify(expected)), "expect.json");
"sdi timecode ok";
