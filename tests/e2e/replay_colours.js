// Replay exports keep their colours in other players: two cameras, red and
// a blue-grey, are recorded at 640 x 360; the marked event goes out as the
// "Replay Event" MP4 (H.264) and each camera as a copy (the recorded
// Motion JPEG in a MOV) and an H.264 file (the harness's export hook).
// replay_colours.check.sh decodes every file with ffmpeg and compares its
// centre with the recording itself (within 3 levels), and reads the
// colour description ffprobe finds in each.
function recorders() { return JSON.parse(kvn.hook("replay.recorders")); }

kvn.updateSettings(JSON.stringify({display: {outputSize: "640x360", frameRate: "PAL 25p"}}));
var red = kvn.addInput("Colour", '{"colour":"#FF0000"}');
var grey = kvn.addInput("Colour", '{"colour":"#4070A0"}');
// The session folder as its folder field would choose it: only there may
// a Replay input record, outside the data and recording folders.
kvn.chooseFolder("session");
var replay = kvn.addInput("Replay", JSON.stringify({replay: {
    cameras: [red, grey], recording: true, folder: "session", size: "640x360", exportFolder: "export"}}));
waitFor(function () {
    var c = recorders().cameras;
    return c["0"] && c["1"] && c["0"].last - c["0"].first >= 2500 && c["1"].last - c["1"].first >= 2500;
}, "2.5 s recorded of both cameras", 30000);
expectEqual(kvn.exec("ReplayMarkInOut", "", "2"), "", "an event of 2 s");
var event = input(replay).source.replay.events[0];

expectEqual(kvn.exec("ReplayMoveSelectedEventsToList"), "", "the event exported");
function eventsList() {
    return show().inputs.filter(function (i) { return i.type === "List" && i.title === "Replay Events"; })[0];
}
waitFor(function () { var l = eventsList(); return l && l.list && l.list.items.length === 1; },
        "the Replay Event MP4", 60000);
kvn.log("replay-colour 0 " + eventsList().list.items[0].path);

[0, 1].forEach(function (camera) {
    [[0, "copy" + camera + ".mov"], [2, "h264-" + camera + ".mp4"]].forEach(function (job) {
        var done = JSON.parse(kvn.hook("replay.export", JSON.stringify(
            {camera: camera, in: event.inPoint, out: event.outPoint, mode: job[0], path: job[1]})));
        expectEqual([done.ok, done.error], [true, ""], "the export " + job[1]);
        kvn.log("replay-colour " + camera + " " + job[1]);
    });
});
"replay colours ok";
