// The replay cameras' recording stopped before the save: reopening the
// show, from its file or as the Last Preset, does not ask to start it
// again (the question is for a show saved while recording), and the
// recording stays off.
var question = "This show was recording its Instant Replay cameras when it was saved. Start recording them again?";
function recorders() { return JSON.parse(kvn.hook("replay.recorders")); }
function lastReplay() {
    if (!kvn.fileExists("data/last.kavr"))
        return null;
    var found = JSON.parse(kvn.readFile("data/last.kavr")).state.inputs.filter(function (i) { return i.type === "Replay"; });
    return found.length ? found[0].source.replay : null;
}
function asking() { return kvn.windows().split("|").indexOf("Kavren") >= 0; }

var red = kvn.addInput("Colour", '{"colour":"#C03020"}');
var blue = kvn.addInput("Colour", '{"colour":"#2040C0"}');
kvn.chooseFolder("session");
var replay = kvn.addInput("Replay", JSON.stringify({replay: {cameras: [red], folder: "session", size: "320x180"}}));
expectEqual(kvn.exec("ReplayStartRecording"), "", "recording starts");
waitFor(function () { var c = recorders().cameras["0"]; return recorders().recording && c && c.last - c.first > 1000; },
        "a second recorded", 20000);
// The Last Preset follows the recording flag both ways.
waitFor(function () { var r = lastReplay(); return r && r.recording === true; }, "the Last Preset while recording");
expectEqual(kvn.exec("ReplayStopRecording"), "", "recording stops");
waitFor(function () { return !recorders().recording && input(replay).source.replay.recording === false; }, "stopped");
waitFor(function () { var r = lastReplay(); return r && r.recording === false; }, "the Last Preset once stopped");
expectEqual(kvn.exec("SavePreset", "", "stopped.kavr"), "", "saved after the stop");
waitFor(function () { return kvn.fileExists("stopped.kavr"); }, "the saved show");

// Each reopening, after a cut: the file brings its own programme input
// back; the Last Preset, once the autosave keeps the cut, the cut's. No
// question is up once the show is open.
function lastActive() { return JSON.parse(kvn.readFile("data/last.kavr")).state.active; }
[["the file", false, function () { expectEqual(kvn.exec("OpenPreset", "", "stopped.kavr"), "", "OpenPreset"); }],
 ["the Last Preset", true, function () {
     // The cut is an unsaved change: the window's Last asks first, and Discard opens it.
     kvn.answerModal("Discard changes", 30000);
     expectTrue(kvn.clickTip("", "Open the last Preset"), "the Last button");
     waitFor(function () { return kvn.modalAnswersLeft() === 0; }, "the unsaved changes discarded", 30000);
 }]
].forEach(function (reopen) {
    var onAir = show().active;
    var other = onAir === red ? blue : red;
    expectEqual(kvn.exec("Cut", other), "", "a cut before reopening " + reopen[0]);
    waitFor(function () { return show().active === other; }, "the cut");
    if (reopen[1])
        waitFor(function () { return lastActive() === other; }, "the cut autosaved");
    var opened = Number(kvn.hook("presets.opened"));
    reopen[2]();
    waitFor(function () { return Number(kvn.hook("presets.opened")) > opened; }, reopen[0] + " opened");
    expectEqual(show().active, reopen[1] ? other : onAir, "the programme input after reopening " + reopen[0]);
    expectEqual(asking(), false, "a question on reopening " + reopen[0] + ": " + kvn.windows());
    expectEqual(recorders().recording, false, "recording after reopening " + reopen[0]);
});
"replay resume stopped ok";
