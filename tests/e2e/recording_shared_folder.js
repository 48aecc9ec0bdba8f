// Recording Setup: a path typed for Recording 1 moves the folder both
// recorders share, and the window says so, not silently: the line under
// Filename names Recording 2 and the new folder, Recording 2's page shows
// its file there, and OK stores it for both.
var W = "Recording Setup";
var work = kvn.readFile("work-folder.txt");
kvn.updateSettings(JSON.stringify({recording: {folder: work + "/first", filenameFormat: "{0}", recorders: [
    {format: "MP4", filename: "one.mp4"}, {format: "MP4", filename: "two.mp4", enabled: true}]}}));
var seen = {};
whenActive(W, 'seen.before = kvn.widgetProperty(W, "sharedFolder", "text");'
    + 'kvn.typeInto(W, work + "/first/one.mp4", work + "/moved/one.mp4", "none");'
    + 'seen.moved = kvn.widgetProperty(W, "sharedFolder", "text");'
    + 'kvn.snapshotWindow(W, "moved.png");'
    + 'seen.note = kvn.widgetRect(W, "sharedFolder");'
    + 'kvn.click(W, "2");'
    + 'kvn.when("kvn.widgetProperty(W, \\"sharedFolder\\", \\"text\\").indexOf(\\"Moved with\\") === 0",'
    + ' "seen.second = kvn.widgetProperty(W, \\"sharedFolder\\", \\"text\\");'
    + ' seen.file = kvn.widgetTexts(W); kvn.clickButton(W, \\"OK\\")", "kvn.clickButton(W, \\"Cancel\\")", 10000)',
    'kvn.clickButton(W, "Cancel")');
kvn.openDialogAsync("recordingSetup");
waitFor(function () { return seen.second !== undefined && kvn.windows().split("|").indexOf(W) < 0; },
        "the setup answered: " + JSON.stringify(seen), 30000);
expectEqual(seen.before, "Recording 2 records into this folder too", "the note before");
expectEqual(seen.moved, "Recording 2 now records into " + work + "/moved too", "the note once moved");
expectEqual(seen.second, "Moved with Recording 1: both record into " + work + "/moved", "Recording 2's page");
expectTrue(seen.file.indexOf(work + "/moved/two.mp4") >= 0, "Recording 2's file in the new folder: " + seen.file);
var r = seen.note.split(" ")[0].split(",").map(Number);
kvn.log("expect-text moved.png " + [r[0], r[1], r[2], r[3] + 4].join(",") + " now records into");
expectEqual(JSON.parse(kvn.settings()).recording.folder, work + "/moved", "the folder stored");
"recording shared folder ok";
