// The main window's file commands and bars on the real program: files
// opened as the desktop hands them over, Save, the closing questions, Open
// Last and New Preset; the status line's format and clocks, the top bar's
// indicators and Pause Inputs, and the Help menu's bug report link. Output
// status fields are set through a test hook, so the bars are judged before
// the outputs exist; the picture of the opened image is read back.
function inputOf(key) {
    var found = show().inputs.filter(function (i) { return i.key === key; });
    return found.length === 1 ? found[0] : null;
}
function setStatus(fields) {
    expectEqual(kvn.hook("setOutputsStatus", JSON.stringify(fields)), "ok", "the status hook");
}
function mainTitle() {
    return kvn.windows().split("|").filter(function (t) { return t.indexOf("Kavren") === 0; })[0];
}
function shown(tip) {
    return kvn.tipButtons("", tip) !== "";
}

// Before anything changes the show, so that no Last Preset is written yet.
expectEqual(kvn.fileExists("data/last.kavr"), false, "a fresh data folder");
expectTrue(kvn.clickTip("", "Open the last Preset"), "the Last button");
expectTrue(kvn.windows().indexOf("No last preset yet") >= 0, "the Last toast: " + kvn.windows());

kvn.updateState('{"ui":{"basic":false}}');
kvn.updateSettings('{"display":{"outputSize":"1920x1080","frameRate":"PAL 50i"}}');
waitFor(function () { return kvn.widgetProperty("", "statusFormat", "text") === "1080i50"; }, "the format at PAL 50i");

// --- The status line ---
expectTrue(kvn.statusText().indexOf("<b>FPS:</b>") === 0, "the statistics line: " + kvn.statusText());
expectEqual(kvn.widgetProperty("", "statusFormat", "text"), "1080i50", "the format at PAL 50i");
expectEqual(kvn.widgetProperty("", "statusRec", "text"), "", "no recording, no clock");

// The status line follows on its next refresh pass.
setStatus({recording: true, recordingStart: Date.now() - 3725000, srt: [true]});
eventually(function () {
    var rec = kvn.widgetProperty("", "statusRec", "text");
    expectTrue(/^REC 01:02:0[56]$/.test(rec), "the recording clock: " + rec);
    expectTrue(shown("Recording"), "REC is shown");
    expectTrue(shown("SRT Output 1 on, waiting for the connection"), "SRT waits for output 1");
});

setStatus({streaming: [true, true], streamingDown: [false, true], streamingStart: Date.now() - 2000});
eventually(function () {
    var stream = kvn.widgetProperty("", "statusStream", "text");
    expectTrue(/^STREAM 00:00:0\d  CONNECTING$/.test(stream), "the stream clock: " + stream);
    expectTrue(kvn.widgetProperty("", "statusStream", "styleSheet").indexOf("#FFC000") >= 0, "the down colour");
    expectTrue(shown("Streaming: connecting Stream 2"), "STREAM warns of stream 2");
});
setStatus({streamingDown: [false, false], srtConnected: [true]});
eventually(function () {
    expectEqual(kvn.widgetProperty("", "statusStream", "text").indexOf("CONNECTING"), -1, "connected");
    expectTrue(kvn.widgetProperty("", "statusStream", "styleSheet").indexOf("#FF6060") >= 0, "the red clock again");
    expectTrue(shown("SRT Output 1 connected"), "SRT connected");
    expectEqual(JSON.parse(kvn.outputsState()).srtConnected[0], true, "outputsState");
});
setStatus({recording: false, streaming: [false, false], srt: [false], srtConnected: [false]});
eventually(function () { expectEqual(shown("Recording"), false, "REC hidden again"); });

// --- SOLO and Pause Inputs ---
var soloTip = "Solo is on: only soloed audio is heard in the headphones. Click to turn every Solo off";
var soloed = kvn.addInput("Colour", '{"colour":"#00FF00"}');
kvn.patchInput(soloed, '{"audio":{"solo":true}}');
waitFor(function () { return shown(soloTip); }, "SOLO is shown");
expectTrue(kvn.clickTip("", soloTip), "clicking SOLO");
waitFor(function () { return inputOf(soloed).audio.solo === false; }, "SoloAllOff ran");
waitFor(function () { return !shown(soloTip); }, "SOLO hidden");

var title = kvn.addInput("Title");
var still = kvn.addInput("Telestrator");
waitFor(function () { return inputOf(title).state === "Running"; }, "a new title runs");
waitFor(function () { return inputOf(still).state === "Running"; }, "a new telestrator runs");
expectTrue(kvn.clickTip("", "Pause all currently playing video inputs"), "Pause Inputs");
waitFor(function () { return inputOf(title).state === "Paused"; }, "the title paused");
expectEqual(inputOf(still).state, "Running", "the telestrator is not paused");

// --- Save, and the closing questions ---
expectEqual(kvn.exec("SavePreset", "", "SHOW.KAVR"), "", "SavePreset");
kvn.addInput("Colour", '{"colour":"#0000FF"}');
// The window's title follows on its refresh pass: waited for, not slept on.
waitFor(function () { return / \*$/.test(mainTitle()); }, "the unsaved mark: " + mainTitle());
var before = kvn.readFile("SHOW.KAVR");
expectTrue(kvn.clickTip("", "Save changes to currently open Preset file"), "the Save button");
waitFor(function () { return kvn.readFile("SHOW.KAVR") !== before; }, "Save wrote the preset file without a dialog");
waitFor(function () { return !/ \*$/.test(mainTitle()); }, "the title lost the unsaved mark: " + mainTitle());

kvn.addInput("Colour", '{"colour":"#FFFF00"}');
setStatus({recording: true, recordingStart: Date.now()});
waitFor(function () { return shown("Recording"); }, "REC shown before the quit", 20000);
// Far apart, so that a slow machine still sees them in order.
kvn.answerModal("Yes", 500);
kvn.answerModal("Cancel", 2000);
kvn.requestQuit("close");
waitFor(function () { return kvn.modalAnswersLeft() === 0; }, "both questions answered", 8000);
kvn.sleep(1000);  // a quit after Cancel would come in this time
expectTrue(mainTitle() !== undefined, "Cancel keeps the program running");
expectTrue(/ \*$/.test(mainTitle()), "still unsaved: " + mainTitle());
setStatus({recording: false});

// --- Files handed over: an image, a missing file, an unsupported one, a preset ---
// While the save question is open, the added image is cut and read back.
whenWindow("Kavren", 'var img = JSON.parse(kvn.state()).inputs.filter(function (i) { return i.type === "Image"; })[0];'
    + 'kvn.exec("Cut", img.key);'
    + 'waitFor(function () { var p = kvn.outputPixels("960,540").split(",").map(Number);'
    + ' return p[0] >= 230 && p[1] <= 25 && p[2] <= 25; }, "the image on the Output", 20000);'
    + 'var px = kvn.outputPixels("960,540").split(",").map(Number);'
    + 'if (px[0] < 230 || px[1] > 25 || px[2] > 25) throw new Error("the image is not red: " + px);'
    + 'kvn.log("image red " + px)');
kvn.answerModal("Discard changes", 25000);
var opened = kvn.openFiles("red.png|missing.png|notes.xyz|SHOW.KAVR");
expectEqual(opened, 2, "files opened");
expectEqual(show().inputs.filter(function (i) { return i.type === "Image"; }).length, 1,
            "the image was added at once");
expectTrue(kvn.windows().indexOf("Unsupported file: notes.xyz") >= 0, "the toast: " + kvn.windows());
// The preset is open again once its inputs replace the image.
waitFor(function () {
    return kvn.modalAnswersLeft() === 0 && show().inputs.every(function (i) { return i.type !== "Image"; });
}, "the preset opened after the save question", 8000);
expectEqual(show().presetName, "SHOW", "the preset opened after the save question");
expectEqual(show().inputs.filter(function (i) { return i.type === "Image"; }).length, 0, "the preset's inputs");
expectEqual(kvn.openFiles(""), 0, "an empty path");
expectEqual(kvn.openFiles("show.kavr.bak"), 0, "a backup file is no preset");

// --- New Preset ---
whenWindow("New Preset", 'kvn.pickCombo("New Preset", 0, 15); kvn.clickButton("New Preset", "OK")');
expectTrue(kvn.clickTip("", "New Preset"), "the New button");
eventually(function () {
    expectEqual(JSON.parse(kvn.settings()).display.outputSize, "3412x1920", "the vertical size");
    expectEqual(JSON.parse(kvn.settings()).display.frameRate, "PAL 25p", "the vertical rate");
    expectEqual(show().ui.safeArea, "Vertical 9:16", "the vertical guide");
    expectEqual(/ \*$/.test(mainTitle()), false, "a new preset is not unsaved: " + mainTitle());
});

// --- Help: the bug report link ---
kvn.captureUrls();
kvn.capturePopup("", 300, "Report a Bug");
expectTrue(kvn.clickTip("", "Help: What's New, updates, reporting a bug, Kavren support"), "the Help button");
eventually(function () {
    var urls = kvn.openedUrls();
    expectTrue(/#new&v=[0-9][0-9.]*&os=[^&]+$/.test(urls), "the bug report link: " + urls);
});
kvn.openDialog("noSuchDialog");
expectTrue(kvn.windows().indexOf("noSuchDialog: coming in the next build") >= 0, "an unregistered dialog");
"preset commands ok";
