// Clip import into a 1920x1080 session: "ReplayImportClip" with two quoted
// paths and a text file named clip.mp4 between them adds two clip events on
// the Clips camera, the second at least a second after the first, and the
// text file fails alone with its text. Playing the 4:3 clip shows it
// letterboxed, its picture starting at x = 240 (judged on the saved view).
// An empty Value is refused. Last, a long clip is still importing when the
// program quits: replay_import.check.sh finds the Clips index and data in
// agreement.
function recorders() { return JSON.parse(kvn.hook("replay.recorders")); }
function stats(key) { return JSON.parse(kvn.sourceStats(key)); }
function replayOf(key) { return input(key).source.replay; }

kvn.updateSettings(JSON.stringify({display: {outputSize: "1920x1080", frameRate: "PAL 25p"}}));
// The session folder as its folder field would choose it: only there may
// a Replay input record, outside the data and recording folders.
kvn.chooseFolder("session");
var replay = kvn.addInput("Replay", JSON.stringify({replay: {folder: "session", size: "1920x1080"}}));
kvn.exec("Cut", replay);
waitFor(function () { return recorders().cameras["16"] !== undefined; }, "the Clips recorder");

expectEqual(kvn.exec("ReplayImportClip", "", ""), "No file to import", "an empty Value");
expectEqual(kvn.exec("ReplayImportClip", "", ' "four-three.mp4" | "clip.mp4" |  | "wide.mov" '), "",
            "three files queued");
waitFor(function () { return replayOf(replay).events.length === 2 && !recorders().importing; },
        "two clip events", 60000);
expectEqual(recorders().importStatus, "Unable to open clip.mp4", "the text file's failure is the last message");
var events = replayOf(replay).events;
var a = events[0], b = events[1];
expectEqual([a.clip, b.clip], ["four-three.mp4", "wide.mov"], "the clips in order");
expectEqual([a.camera, b.camera, a.text, b.text], [17, 17, "four-three", "wide"], "clip events on the Clips camera");
expectEqual([a.clipStart, a.list], [a.inPoint, replayOf(replay).selectedList], "clip start and list");
expectTrue(Math.abs(a.outPoint - a.inPoint - 4000) <= 40, "the first spans its 4 s: " + (a.outPoint - a.inPoint));
expectTrue(b.inPoint - (a.outPoint - 40) >= 1000, "the second starts a second after the first one's last picture: " +
           (b.inPoint - a.outPoint));

expectEqual(kvn.exec("ReplayPlayEventsByID", "", String(a.id)), "", "play the 4:3 clip");
waitFor(function () { var t = stats(replay).ptsUs / 1000; return t >= a.inPoint && t <= a.outPoint; },
        "the clip's pictures on the Replay input", 10000);
expectTrue(kvn.saveView("Input" + input(replay).number, "clip.png"), "the clip saved");
[[120, "#000000"], [232, "#000000"], [248, "#2060C0"], [960, "#2060C0"], [1672, "#2060C0"], [1688, "#000000"],
 [1800, "#000000"]].forEach(function (p) {
    kvn.log("expect-pixel clip.png " + p[0] + ",540 " + p[1] + " 28");
});
kvn.exec("ReplayStopEvents");

expectEqual(kvn.exec("ReplayImportClip", "", "long.mp4"), "", "a long clip");
waitFor(function () { return /^Importing long\.mp4 /.test(recorders().importStatus); }, "the long clip importing",
        20000);
var r = recorders().cameras["16"];
kvn.log("replay-clips " + r.data + " " + r.index);
"replay import ok";
