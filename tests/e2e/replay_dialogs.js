// The replay's dialogs on a recording of two cameras (a looping pattern and
// a colour titled "Cam: Left"). Without a Replay input Import Clips and the
// settings window only toast. "Export Replay Events" with no events
// toasts "No events to export"; with two events of two angles (and one
// whose in point is its out point) it writes four files separately, then
// one joined "replay.mp4" (replay_dialogs.check.sh judges them with
// ffprobe), refuses a blank name and a folder it cannot make. Play by ID
// (cancelled, then event 2) and the play menu's Play All leave live mode
// only when they play; Flight Length offers the selected event's flight,
// else 3 s. "Configure Instant Replay" estimates the recording
// time (read by tesseract in a grab too), deletes the session's video but
// not the Clips, follows the fake fly-through worker's states and opens the
// Python set-up with the worker's packages; OK stores the edited event
// names and tags (judged with jq on the saved preset).
function recorders() { return JSON.parse(kvn.hook("replay.recorders")); }
function windowOpen(title) { return kvn.windows().split("|").indexOf(title) >= 0; }
function text(title, name) { return kvn.widgetProperty(title, name, "text"); }
function rectOfName(title, name) { return kvn.widgetRect(title, name).split(" ")[0].split(",").map(Number); }
// Runs `steps` (a function's name) inside the modal `title` the next call
// opens; the window is closed when a step fails.
function inModal(title, steps) {
    var quoted = JSON.stringify(title);
    kvn.when("windowOpen(" + quoted + ")",
             "try { " + steps + "(); } finally { if (windowOpen(" + quoted + ")) kvn.clickButton(" + quoted + ", 'Cancel'); }",
             "kvn.log('[later] ERROR no window " + title + "')", 10000);
}
function radio(name) { return [kvn.widgetProperty(E, name, "text"), kvn.widgetProperty(E, name, "checked")]; }
var E = "Export Replay Events", S = "Configure Instant Replay";

kvn.captureUrls();
kvn.updateSettings(JSON.stringify({display: {outputSize: "640x360", frameRate: "NTSC 29.97p"},
                                   ext: {freezefly: {python: "./fake-python"}}}));
var clip = kvn.addInput("Video", JSON.stringify({path: "pattern.mkv"}));
waitFor(function () { return input(clip).duration > 2000; }, "the clip opens", 15000);
kvn.exec("LoopOn", clip);
kvn.exec("Play", clip);
var colour = kvn.addInput("Colour", '{"colour":"#204060"}');
kvn.patchInput(colour, '{"title":"Cam: Left"}');

// Without a Replay input: toasts, no windows.
function toasted(text) { return kvn.windows().indexOf(text) >= 0; }
expectEqual(kvn.hook("replay.panelDialog", "importClips"), "ok", "Import Clips");
expectTrue(toasted("Add an Instant Replay input first"), "Import Clips needs a Replay input: " + kvn.windows());
kvn.openDialog("replaySettings");
expectTrue(toasted("Add an Instant Replay input first (Add Input \u25b8 Instant Replay)"), "so does the settings window");
expectTrue(!windowOpen(S), "no settings window");

// The session folder as its folder field would choose it: only there may
// a Replay input record, outside the data and recording folders.
kvn.chooseFolder("session");
var replay = kvn.addInput("Replay", JSON.stringify({replay: {
    cameras: [clip, colour], recording: true, folder: "session", size: "320x180"}}));

// --- No events ---
var toastSeen = false;
function emptyExport() {
    expectEqual(radio("replayExportAll"), ["All (0)", "true"], "no events listed");
    expectTrue(kvn.clickButton(E, "Export"), "Export with no events");
    toastSeen = kvn.windows().indexOf("No events to export") >= 0;
    kvn.clickButton(E, "Cancel");
}
inModal(E, "emptyExport");
kvn.openDialog("replayExport");
expectTrue(toastSeen, "the toast No events to export");
expectTrue(!kvn.fileExists("session/Export"), "no folder made for nothing");

waitFor(function () {
    var c = recorders().cameras;
    return c["0"] && c["1"] && c["0"].last - c["0"].first > 5000 && c["1"].last - c["1"].first > 5000;
}, "5 s recorded of both cameras", 30000);
var cams = recorders().cameras;
var start = Math.max(cams["0"].first, cams["1"].first) + 300;
kvn.patchInput(replay, JSON.stringify({source: {replay: {events: [
    {id: 1, camera: 1, inPoint: start, outPoint: start + 1500, cameras: [1, 2]},
    {id: 2, camera: 1, inPoint: start + 2000, outPoint: start + 3500, cameras: [1, 2]},
    {id: 3, camera: 1, inPoint: start + 4000, outPoint: start + 4000, cameras: [1]}]}}}));
// The frames each camera's recording holds of events 1 and 2 (the one at or
// before the in point and every one up to the out point), as many as this
// machine drew: the exports are judged against them.
[[1, start, start + 1500], [2, start + 2000, start + 3500]].forEach(function (event) {
    ["0", "1"].forEach(function (camera) {
        var times = [];
        for (var t = event[1]; t <= event[2]; ++t)
            times.push(t);
        var found = {};
        JSON.parse(kvn.hook("replay.lookup", JSON.stringify({camera: Number(camera), times: times})))
            .forEach(function (record) { if (record) found[record.time] = true; });
        kvn.log("replay-recorded " + event[0] + " " + camera + " " + Object.keys(found).length);
    });
});

// --- Export: separately, joined, and what it refuses ---
function exportSteps() {
    expectEqual([radio("replayExportSelected"), radio("replayExportAll")],
                [["Selected (0)", "false"], ["All (3)", "true"]], "nothing selected: all events");
    expectTrue(kvn.clickButton(E, "Export"), "Export separately");
    waitFor(function () { return text(E, "replayExportStatus") === "4 file(s) exported"; },
            "four files: " + text(E, "replayExportStatus"), 60000);
    expectTrue(kvn.openedUrls().indexOf("/session/Export") > 0, "the folder opened: " + kvn.openedUrls());
    expectTrue(kvn.click(E, "Export each event separately"), "joined");
    expectTrue(kvn.clickButton(E, "Export"), "Export joined");
    waitFor(function () { return text(E, "replayExportStatus") === "1 file(s) exported"; },
            "one file: " + text(E, "replayExportStatus"), 60000);
    expectTrue(kvn.typeInto(E, "replay", "  ", "none"), "a blank name");
    kvn.clickButton(E, "Export");
    expectEqual(text(E, "replayExportStatus"), "Enter a name for the exported files", "a blank name refused");
    expectTrue(kvn.typeInto(E, "  ", "replay", "none"), "the name again");
    expectTrue(kvn.typeInto(E, "session/Export", "/proc/kavren-export", "none"), "a folder it cannot make");
    kvn.clickButton(E, "Export");
    expectEqual(text(E, "replayExportStatus"), "Unable to create /proc/kavren-export", "the folder refused");
    kvn.clickButton(E, "Cancel");
}
inModal(E, "exportSteps");
kvn.openDialog("replayExport");
expectEqual(input(replay).source.replay.exportFolder, "session/Export", "the export folder remembered");

// --- The panel's Play by ID and play menu (playing leaves live mode) ---
var P = "Play by ID";
function live() { return input(replay).source.replay.live; }
expectTrue(live(), "live before playing");
function playByIdCancelled() {
    expectTrue(kvn.widgetTexts(P).indexOf("Event IDs (comma separated):") >= 0, "the question: " + kvn.widgetTexts(P));
    kvn.clickButton(P, "Cancel");
}
function playById() {
    expectTrue(kvn.typeInto(P, "", "2", "none"), "event 2");
    kvn.clickButton(P, "OK");
}
inModal(P, "playByIdCancelled");
kvn.hook("replay.panelDialog", "playById");
expectTrue(live(), "a cancelled Play by ID plays nothing");
inModal(P, "playById");
kvn.hook("replay.panelDialog", "playById");
expectTrue(!live(), "Play by ID played event 2");
kvn.exec("ReplayStopEvents");
kvn.exec("ReplayLive");
waitFor(function () { return live(); }, "live again");
kvn.capturePopup("", 300, "Play All");
kvn.hook("replay.panelDialog", "playMenu");
waitFor(function () { return !live(); }, "the play menu's Play All");
kvn.exec("ReplayStopEvents");

// --- Flight Length starts at the first selected event's flight, else 3 ---
var F = "Flight Length", shown = [];
function flightLength() {
    shown.push(kvn.widgetTexts(F).split("\n").filter(function (t) { return t.indexOf("QLineEdit: ") === 0; })[0]);
    kvn.clickButton(F, "Cancel");
}
expectEqual(kvn.exec("ReplaySelectFirstEvent"), "", "select event 1");
inModal(F, "flightLength");
kvn.hook("replay.panelDialog", "flightLength");
var events = input(replay).source.replay.events;
events[0].flySeconds = 2.5;
kvn.patchInput(replay, JSON.stringify({source: {replay: {events: events}}}));
inModal(F, "flightLength");
kvn.hook("replay.panelDialog", "flightLength");
expectEqual(shown, ["QLineEdit: 3.0", "QLineEdit: 2.5"], "the flight lengths offered");
expectEqual(input(replay).source.replay.events[0].flySeconds, 2.5, "a cancelled Flight Length changes nothing");

// --- Configure Instant Replay ---
expectEqual(kvn.exec("ReplayImportClip", "", "pattern.mkv"), "", "import a clip");
waitFor(function () { var c = recorders().cameras["16"]; return c && c.records > 0 && !recorders().importing; },
        "the clip imported", 30000);
expectEqual(kvn.exec("ReplayStopRecording"), "", "stop recording");
waitFor(function () { return !recorders().recording; }, "recording stopped");
// The estimates below take the production's frame rate as set (applied with
// the settings), not the measured one.
kvn.updateSettings(JSON.stringify({display: {frameRate: "PAL 25p"}}));

function estimate() { return text(S, "replayEstimate"); }
function settingsSteps() {
    // Combos in page order: frame size, frame rate, quality, then the 16 camera slots.
    expectTrue(kvn.pickCombo(S, 5, 1) && kvn.pickCombo(S, 6, 1), "slots 3 and 4 record the output");
    expectTrue(kvn.pickCombo(S, 0, 18) && kvn.pickCombo(S, 2, 1), "SQ at 1280x720");
    expectTrue(/ recording time available for 4 cameras @ 94 Mbps$/.test(estimate()), "the SQ estimate: " + estimate());
    expectTrue(kvn.snapshotWindow(S, "session.png"), "the Session page's picture");
    var r = rectOfName(S, "replayEstimate");
    // The page scrolls sideways: the grab holds the label's first 560 px.
    kvn.log("expect-text session.png " + [r[0], r[1], Math.min(r[2], 560), r[3]].join(",") + " 94 Mbps");
    kvn.updateSettings(JSON.stringify({display: {frameRate: "PAL 50p"}}));
    [4, 5, 6].forEach(function (n) { kvn.pickCombo(S, n, 0); });
    expectTrue(kvn.pickCombo(S, 0, 32) && kvn.pickCombo(S, 2, 0), "HQ at 3840x2160");
    expectTrue(/ for 1 cameras @ 640 Mbps$/.test(estimate()), "the HQ estimate: " + estimate());

    // Delete All: the session's video goes, the Clips stay.
    expectTrue(kvn.fileExists("session/cam1.mjpg") && kvn.fileExists("session/Clips/cam1.mjpg"), "recorded files");
    kvn.answerModal("Yes", 300);
    expectTrue(kvn.clickButton(S, "Delete All"), "Delete All");
    expectTrue(!kvn.fileExists("session/cam1.mjpg") && !kvn.fileExists("session/cam2.mjpg"), "camera files deleted");
    expectTrue(kvn.fileExists("session/Clips/cam1.mjpg"), "the Clips kept");

    // Events: the first list's name; Tags: a new one (Return ends the item editors).
    expectTrue(kvn.selectTab(S, "Events"), "the Events page");
    var names = rectOfName(S, "replayEventNames");
    kvn.mouse(S, names[0] + 60, names[1] + 40, "dblclick");
    expectTrue(kvn.typeInto(S, "1", "Goals", "return"), "rename list 1");
    expectTrue(kvn.selectTab(S, "Tags"), "the Tags page");
    expectTrue(kvn.click(S, "Add"), "add a tag");
    expectTrue(kvn.typeInto(S, "NEW TAG", "REPLAY", "return"), "name the tag");

    // Fly-throughs: the worker row follows the worker.
    expectTrue(kvn.selectTab(S, "Fly-throughs"), "the Fly-throughs page");
    expectTrue(text(S, "flyWorkerStatus").indexOf("Not running") === 0, "idle: " + text(S, "flyWorkerStatus"));
    expectTrue(kvn.clickButton(S, "Start"), "Start");
    expectTrue(text(S, "flyWorkerStatus").indexOf("Starting") === 0, "starting: " + text(S, "flyWorkerStatus"));
    waitFor(function () { return text(S, "flyWorkerStatus") === "Ready (fake cpu)"; },
            "ready: " + text(S, "flyWorkerStatus"), 10000);
    expectTrue(kvn.clickButton(S, "Install Python Packages..."), "Install Python Packages...");
    expectTrue(text(S, "flyWorkerStatus").indexOf("Not running") === 0, "stopped: " + text(S, "flyWorkerStatus"));
    var P = "Set up Python for Custom inputs";
    waitFor(function () { return windowOpen(P); }, "the Python set-up: " + kvn.windows());
    var setup = kvn.widgetTexts(P);
    ["numpy", "opencv-python-headless", "scipy", "moderngl", "torch", "torchvision", "transformers"].forEach(
        function (name) { expectTrue(setup.indexOf(name) >= 0, name + " in the set-up: " + setup); });
    kvn.clickButton(P, "Close");
    kvn.activate(S);
    expectTrue(kvn.clickButton(S, "OK"), "OK");
}
inModal(S, "settingsSteps");
kvn.openDialog("replaySettings");
var stored = input(replay).source.replay;
expectEqual([stored.quality, stored.size, stored.cameras.length], ["HQ", "3840x2160", 16], "the Session page stored");
expectEqual(kvn.exec("SavePreset", "", "after.kavr"), "", "save the show");
var cfg = '.state.inputs[] | select(.type == "Replay") | .source.replay';
kvn.log("expect-jq after.kavr " + cfg + ' | .eventNames[0] == "Goals" and (.eventNames | length) == 20 and .eventNames[19] == "20"');
kvn.log("expect-jq after.kavr " + cfg + ' | .tags == ["-","GOAL","FOUL","SAVE","REPLAY"]');
"replay dialogs ok";
