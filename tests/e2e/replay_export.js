// Clip export from a recording of the timecode fixture. With nothing
// selected "ReplayMoveSelectedEventsToList" is refused. "ReplayExportLastEvent"
// opens the export dialog with the marked event as its selection, which
// writes it as "replay - 1 - <camera> - [HH-mm-ss][HH-mm-ss].mp4"; the
// event is written again as "Replay Event 1 - HH-mm-ss.mp4", into another
// folder, by "ReplayMoveSelectedEventsToList" on a worker thread, listed by
// a "Replay Events" List input (the XML state);
// replay_export.check.sh judges the file with ffprobe (H.264, no B-frames,
// the event's duration within a frame). A copy
// export (the harness's export hook, mode 0) holds the recorded packets
// byte for byte: replay_export.check.sh compares the file's packets with
// the recording's slice.
function recorders() { return JSON.parse(kvn.hook("replay.recorders")); }

kvn.updateSettings(JSON.stringify({display: {outputSize: "640x360", frameRate: "PAL 25p"}}));
var clip = kvn.addInput("Video", JSON.stringify({path: "timecode.mkv"}));
waitFor(function () { return input(clip).duration > 3000; }, "the clip opens", 15000);
kvn.exec("LoopOn", clip);
kvn.exec("Play", clip);
// The session folder as its folder field would choose it: only there may
// a Replay input record, outside the data and recording folders.
kvn.chooseFolder("session");
var replay = kvn.addInput("Replay", JSON.stringify({replay: {
    cameras: [clip], recording: true, folder: "session", size: "640x360", exportFolder: "export"}}));
waitFor(function () { var c = recorders().cameras["0"]; return c && c.last - c.first >= 3000; },
        "3 s recorded", 30000);

expectEqual(kvn.exec("ReplayMoveSelectedEventsToList"), "No selected events to move to the List", "nothing selected");
expectEqual(kvn.exec("ReplayMarkInOut", "", "2"), "", "an event of 2 s");
var event = input(replay).source.replay.events[0];
function two(n) { return (n < 10 ? "0" : "") + n; }
function hms(ms) { var d = new Date(ms); return two(d.getHours()) + "-" + two(d.getMinutes()) + "-" + two(d.getSeconds()); }
var at = new Date(event.inPoint);
var name = "Replay Event 1 - " + two(at.getHours()) + "-" + two(at.getMinutes()) + "-" + two(at.getSeconds()) + ".mp4";

// "ReplayExportLastEvent" opens the export dialog on the last event.
var E = "Export Replay Events";
function windowOpen(title) { return kvn.windows().split("|").indexOf(title) >= 0; }
function exportStatus() { return kvn.widgetProperty(E, "replayExportStatus", "text"); }
function exportLast() {
    expectEqual([kvn.widgetProperty(E, "replayExportSelected", "text"),
                 kvn.widgetProperty(E, "replayExportSelected", "checked")], ["Selected (1)", "true"], "the last event");
    expectTrue(kvn.clickButton(E, "Export"), "Export");
    waitFor(function () { return exportStatus() === "1 file(s) exported"; }, "written: " + exportStatus(), 60000);
    kvn.clickButton(E, "Cancel");
}
kvn.captureUrls();
kvn.patchInput(replay, JSON.stringify({source: {replay: {exportFolder: "last"}}}));
kvn.when("windowOpen(E)", "try { exportLast(); } finally { if (windowOpen(E)) kvn.clickButton(E, 'Cancel'); }",
         "kvn.log('[later] ERROR no export dialog')", 10000);
expectEqual(kvn.exec("ReplayExportLastEvent"), "", "export the last event");
waitFor(function () { return !windowOpen(E) && recorders().exporting === 0 && kvn.openedUrls() !== ""; },
        "the dialog done", 60000);
kvn.log("replay-event-file " + (event.outPoint - event.inPoint).toFixed(0) + " last/replay - 1 - timecode.mkv - [" +
        hms(event.inPoint) + "][" + hms(event.outPoint) + "].mp4");
kvn.patchInput(replay, JSON.stringify({source: {replay: {exportFolder: "export"}}}));
expectEqual(kvn.exec("ReplayMoveSelectedEventsToList"), "", "export the selected event");
function eventsList() {
    return show().inputs.filter(function (i) { return i.type === "List" && i.title === "Replay Events"; })[0];
}
waitFor(function () { var l = eventsList(); return l && l.list && l.list.items.length === 1; },
        "the Replay Events List lists the file", 60000);
var path = eventsList().list.items[0].path;
expectEqual(path, "export/" + name, "the file's name");
expectTrue(kvn.hook("stateXml").indexOf(path) >= 0, "the XML state lists the file");
kvn.log("replay-event-file " + (event.outPoint - event.inPoint).toFixed(0) + " " + path);
kvn.patchInput(replay, JSON.stringify({source: {replay: {exportFolder: "/proc/kavren-export"}}}));
expectEqual(kvn.exec("ReplayMoveSelectedEventsToList"), "Unable to create /proc/kavren-export",
            "an export folder that cannot be made");

// A copy of the recorded packets, and where they lie in the recording.
var copy = JSON.parse(kvn.hook("replay.export", JSON.stringify(
    {camera: 0, in: event.inPoint, out: event.outPoint, mode: 0, path: "copy.mov"})));
expectEqual([copy.ok, copy.error], [true, ""], "the copy export");
var records = JSON.parse(kvn.hook("replay.lookup", JSON.stringify(
    {camera: 0, times: [copy.times[0], copy.times[copy.times.length - 1]]})));
kvn.log("replay-slice " + records[0].offset + " " + (records[1].offset + records[1].length) + " " +
        copy.times.length);
kvn.log("expect-media copy.mov stream:v:0:codec_name=mjpeg");
"replay export ok";
