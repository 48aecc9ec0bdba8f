// Output freeze, stills and the preset history on the real program. A
// moving Test Signal on air with overlay 1 (a red box) and overlay 9:
// FreezeOutput holds the picture (the Output read-backs after the cut equal
// each other and the freeze PNG, which a second freeze replaces, while the
// live ones before it differ; the check script compares them with ffmpeg), takes overlay 1 off air, keeps 9 and
// shows "❄ FROZEN" on the Output monitor (tesseract); UnfreezeOutput and
// FreezeOutputToggle bring it all back. SnapshotToInput of the Preview
// writes 1920×1080 stills of its colour, two in one millisecond apart
// (ffprobe and ffmpeg in the check), and a third while the render thread
// draws a long frame, the frame clock going on. With a fixed clock and a quick timer,
// six automatic versions leave five; PresetSnapshot's note, the difference
// text (tesseract), Restore with its "Before restore" version, Open Folder
// and the settings row of the Preset History window, which reads its
// versions beside the GUI thread.
function run(fn, input, value) {
    expectEqual(kvn.exec(fn, input || "", value || ""), "", fn + " " + (value || ""));
}
function freezeState() { return JSON.parse(kvn.hook("workspace.freeze")); }
function newest() {
    var inputs = show().inputs;
    return inputs[inputs.length - 1];
}
function colourInput(colour, title) {
    var key = kvn.addInput("Colour", JSON.stringify({colour: colour}));
    kvn.patchInput(key, JSON.stringify({title: title}));
    return key;
}

while (show().inputs.length > 0)
    run("RemoveInput", show().inputs[0].key);

// --- Refusals on an empty show: nothing written, nothing added.
expectEqual(kvn.exec("FreezeOutput"), "No Output picture to freeze", "a freeze of nothing");
expectEqual(kvn.exec("SnapshotToInput", "", "x"), "Input not found: x", "a still of no input");
expectEqual(kvn.exec("SnapshotToInput", "", "Preview"), "Nothing to capture", "a still of an empty Preview");
expectEqual(show().inputs.length, 0, "no input added");
expectEqual(freezeState().pending, false, "no freeze under way");

// --- The moving signal with overlays 1 and 9 on air.
var signal = kvn.addInput("TestSignal");
run("TestSignalPattern", signal, "Moving Box");
var box = colourInput("#FF0000", "Box");
kvn.patchInput(box, JSON.stringify({positionMain: {zoom: 0.25}}));
var nine = colourInput("#00FF00", "Nine");
run("Cut", signal);
run("OverlayInput1In", box);
waitFor(function () { return show().overlays[0].phase === "on"; }, "overlay 1 on air");
var overlays = show().overlays;
overlays[8] = {input: nine, phase: "on", progress: 0};
kvn.updateState(JSON.stringify({overlays: overlays}));
// Read-backs a few frames apart, at whatever pace the machine draws them.
function framesOn(n, what) {
    kvn.renderGapsStart();
    waitForFrames(n, what);
}
framesOn(3, "frames with overlay 9");
expectTrue(kvn.saveOutput("live-1.png"), "a live read-back");
framesOn(5, "frames of the moving signal");
expectTrue(kvn.saveOutput("live-2.png"), "a later live read-back");

run("FreezeOutput");
waitFor(function () { return freezeState().frozen; }, "frozen: " + kvn.hook("workspace.freeze"));
var frozen = freezeState();
var still = input(frozen.freezeInput);
expectEqual(still.title, "Freeze Frame", "the freeze input");
expectEqual(still.source.params, {freezeFrame: true}, "its mark");
expectEqual(show().active, frozen.freezeInput, "the Output cut to it");
expectEqual(frozen.previousInput, signal, "the signal remembered");
expectEqual(frozen.overlays, [{channel: 1, input: box}], "overlay 1 taken off");
expectEqual(show().overlays[0].phase, "off", "overlay 1 off air");
expectEqual(show().overlays[8].phase, "on", "overlay 9 stays");
framesOn(3, "frames of the freeze");
expectTrue(kvn.saveOutput("frozen-1.png"), "a frozen read-back");
framesOn(8, "frames while frozen");
expectTrue(kvn.saveOutput("frozen-2.png"), "a later frozen read-back");
kvn.log("expect-pixel frozen-1.png 960,540 #FF0000 8");  // the box is in the picture, not on air

// The badge at the top right of the Output monitor's picture.
var monitors = rects("", "MonitorView").filter(function (r) { return r.w > 100; });
expectTrue(monitors.length >= 2, "the two monitors: " + kvn.widgetRects("", "MonitorView"));
var out = monitors.reduce(function (a, b) { return b.x > a.x ? b : a; });
var pw = out.w, ph = Math.round(out.w * 9 / 16);
if (ph > out.h) {
    ph = out.h;
    pw = Math.round(out.h * 16 / 9);
}
var picture = {x: out.x + Math.floor((out.w - pw) / 2), y: out.y + Math.floor((out.h - ph) / 2), w: pw, h: ph};
framesOn(2, "frames of the frozen monitor");
expectTrue(kvn.snapshotWindow("", "main.png"), "the main window's picture");
kvn.log("expect-text main.png " + [picture.x + picture.w - 118, picture.y + 8, 110, 24].join(",") + " FROZEN");

run("UnfreezeOutput");
expectEqual(show().active, signal, "cut back");
waitFor(function () { return show().overlays[0].input === box && show().overlays[0].phase === "on"; },
        "overlay 1 back: " + JSON.stringify(show().overlays[0]));
expectEqual(freezeState().frozen, false, "no longer frozen");
run("FreezeOutputToggle");
waitFor(function () { return freezeState().frozen; }, "frozen by the toggle");
expectEqual(show().overlays[0].phase, "off", "overlay 1 off again");
framesOn(3, "frames of the second freeze");
expectTrue(kvn.saveOutput("toggled.png"), "the read-back of the second freeze");  // beside its freeze picture
run("FreezeOutputToggle");
expectEqual(show().active, signal, "the toggle cut back");
expectEqual(show().inputs.filter(function (i) { return i.title === "Freeze Frame"; }).length, 1, "one freeze input");

// --- Stills of the Preview: two in one millisecond, two files.
var blue = colourInput("#0000FF", "Blue");
waitFor(function () { return JSON.parse(kvn.sourceStats(blue)).serial > 0; }, "the blue input's picture");
// The still is taken straight after the change: it shows the new Preview.
run("PreviewInput", blue);
var t = Number(kvn.hook("workspace.clock", "+0"));
run("SnapshotToInput", "", "Preview");
var first = newest();
run("SnapshotToInput", "", "Preview");
var second = newest();
expectEqual([first.type, second.type], ["Image", "Image"], "two Image inputs");
expectTrue(first.source.path !== second.source.path, "two files: " + first.source.path + ", " + second.source.path);
expectTrue(/\/Documents\/Kavren Stills\/Still \d{4}-\d\d-\d\d \d\d-\d\d-\d\d-\d{3}\.png$/.test(first.source.path),
           "the still's name: " + first.source.path);
expectEqual(second.source.path, first.source.path.replace(".png", " (2).png"), "the second still's name");
expectEqual(show().preview, blue, "the Preview unchanged");
expectEqual(show().active, signal, "the Output unchanged");
// The render thread reads a still and a reader writes it: a frame it takes
// long to draw does not stop the frame clock.
kvn.frameGapsStart();
kvn.stallRender(800);
waitFor(function () { return Number(kvn.frameGapsOwn().split(",")[1]) >= 3; }, "two ticks", 20000);
run("SnapshotToInput", "", "Preview");
waitFor(function () { return Number(kvn.frameGapsOwn().split(",")[1]) > 40; }, "the frames past the long one", 20000);
var own = kvn.frameGapsOwn().split(",").map(Number);
expectTrue(own[0] < 400, "the frame clock while a still was read: " + kvn.frameGapsOwn() + " (" +
           kvn.frameGapsList(50) + ")");

// --- Automatic versions: one minute, keep five.
kvn.updateSettings(JSON.stringify({ext: {history: {enabled: true, minutes: 1, keep: 5}}}));
expectEqual(kvn.hook("workspace.historyTickMs", "50"), "ok", "a quick timer");
var folder = "data/history/" + (show().presetName.replace(/[^A-Za-z0-9 _-]/g, "_").trim() || "Untitled") + "/";
function two(n) { return (n < 10 ? "0" : "") + n; }
function stamp(ms) {
    var d = new Date(ms);  // the program runs in UTC
    var z = d.getUTCMilliseconds();
    return "" + d.getUTCFullYear() + two(d.getUTCMonth() + 1) + two(d.getUTCDate()) + "-" + two(d.getUTCHours()) +
           two(d.getUTCMinutes()) + two(d.getUTCSeconds()) + "-" + (z < 100 ? "0" : "") + two(z) + ".kavr";
}
var autos = [];
for (var take = 1; take <= 6; ++take) {
    kvn.patchInput(signal, JSON.stringify({title: "Take " + take}));
    t = Number(kvn.hook("workspace.clock", "+61000"));
    autos.push(folder + stamp(t));
    waitFor(function () { return kvn.fileExists(autos[autos.length - 1]); }, "version " + take + ": " + autos[take - 1]);
}
// The oldest goes once the sixth is written, beside the GUI thread.
waitFor(function () { return !kvn.fileExists(autos[0]); }, "the oldest of six versions pruned");
expectEqual(autos.map(function (f) { return kvn.fileExists(f); }), [false, true, true, true, true, true],
            "six versions leave five");
t = Number(kvn.hook("workspace.clock", "+61000"));
kvn.sleep(300);
expectEqual(kvn.fileExists(folder + stamp(t)), false, "no version without a change");
expectEqual(JSON.parse(kvn.readFile(autos[5])).history.note, "Auto", "the automatic note");

// --- PresetSnapshot, then an added and a renamed input.
kvn.patchInput(signal, JSON.stringify({title: "Studio"}));
t = Number(kvn.hook("workspace.clock", "+1000"));
run("PresetSnapshot", "", "before cut");
var snapshot = folder + stamp(t);
expectEqual(JSON.parse(kvn.readFile(snapshot)).history.note, "before cut", "the snapshot's note");
var before = show().inputs.map(function (i) { return i.title; });
kvn.patchInput(signal, JSON.stringify({title: "Camera"}));
colourInput("#FFFF00", "Guest");

var W = "Preset History";
kvn.openDialog("presetHistory");
// The script runs on the GUI thread: a listing read there would be done by now.
expectTrue(kvn.windows().split("|").indexOf(W + " (reading versions\u2026)") >= 0,
           "the versions read beside the GUI thread: " + kvn.windows());
waitFor(function () { return kvn.windows().split("|").indexOf(W + " (5 versions)") >= 0; }, "the window: " + kvn.windows());
kvn.openDialog("presetHistory");
kvn.sleep(200);
expectEqual(kvn.windows().split("|").filter(function (w) { return w.indexOf(W) === 0; }).length, 1, "one window");
var rows = kvn.tableRows(W).split("\n");
expectEqual(rows.length, 5, "five rows: " + kvn.tableRows(W));
expectTrue(/before cut$/.test(rows[0]), "the snapshot first: " + rows[0]);
expectTrue(/Auto$/.test(rows[1]), "then the automatic ones: " + rows[1]);
expectTrue(kvn.clickTableRow(W, 0), "select the snapshot");
var text = "";
waitFor(function () {
    text = kvn.widgetProperty(W, "phDifference", "plainText");
    return text.indexOf("Inputs in this version: ") === 0;
}, "the difference read");
expectTrue(text.indexOf("  + added since: Guest") >= 0, "the added input: " + text);
expectTrue(text.indexOf("  ~ renamed: Studio \u2192 Camera") >= 0, "the renamed input: " + text);
var pane = rectOf(W, "phDifference");
expectTrue(kvn.snapshotWindow(W, "history.png"), "the window's picture");
kvn.log("expect-text history.png " + [pane.x, pane.y, pane.w, Math.min(pane.h, 90)].join(",") + " added since: Guest");
kvn.log("expect-text history.png " + [pane.x, pane.y, pane.w, Math.min(pane.h, 90)].join(",") + " renamed: Studio");

kvn.answerModal("Yes", 400);
expectTrue(kvn.clickButton(W, "Restore"), "Restore");
waitFor(function () { return show().inputs.map(function (i) { return i.title; }).join("|") === before.join("|"); },
        "the old inputs back: " + show().inputs.map(function (i) { return i.title; }).join("|"));
waitFor(function () { return kvn.tableRows(W).split("\n")[0].indexOf("Before restore") >= 0; },
        "the Before restore version: " + kvn.tableRows(W));

kvn.captureUrls();
expectTrue(kvn.clickButton(W, "Open Folder"), "Open Folder");
waitFor(function () { return /^file:\/\/.*\/data\/history$/.test(kvn.openedUrls()); }, "the folder opened: " + kvn.openedUrls());

expectTrue(kvn.click(W, "Save a version every"), "automatic versions off");
waitFor(function () {
    var h = JSON.parse(kvn.settings()).ext.history;
    return h.enabled === false && h.minutes === 1 && h.keep === 5;
}, "the settings: " + JSON.stringify(JSON.parse(kvn.settings()).ext.history));
kvn.log("expect-jq data/settings.json .ext.history == {\"enabled\": false, \"minutes\": 1, \"keep\": 5}");
"workspace freeze ok";
