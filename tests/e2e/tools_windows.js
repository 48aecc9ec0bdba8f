// peers: srt
// The tool windows driven like an operator: a diagnostics scan saved as a
// log (every heading present, no stream id of the running SRT output in it,
// tools_windows.check.sh), the Statistics SRT tab while Output 1 sends to
// the peer, an Overlay Settings entry moved by a drag on its PiP box, a
// trigger switched off in the Triggers Manager, and a Shortcuts Panel tile
// that cuts. Window grabs are read by tesseract and their pixels by ffmpeg;
// the saved shows by jq.
function rect(title, cls) {
    var r = kvn.widgetRect(title, cls).split(",").map(Number);
    expectEqual(r.length, 4, "the rectangle of " + cls + " in " + title);
    return {x: r[0], y: r[1], w: r[2], h: r[3]};
}
function srtSession() {
    var s = JSON.parse(kvn.hook("outputs.stats")).filter(function (e) { return e.kind === "srt"; });
    return s.length === 1 && s[0].sinks.length === 1 ? s[0] : null;
}
function closeWindow(title) {
    expectTrue(kvn.clickButton(title, "Close") || kvn.key(title, "Escape"), "closing " + title);
    waitFor(function () { return kvn.windows().indexOf(title) < 0; }, 3000, title + " closes");
}

var peers = JSON.parse(kvn.readFile("peers.json"));
var streamId = "kavren-stream-id-4711";
kvn.updateSettings(JSON.stringify({display: {outputSize: "640x360", frameRate: "PAL 25p"}}));
var red = kvn.addInput("Colour", '{"colour":"#FF0000"}');
var blue = kvn.addInput("Colour", '{"colour":"#0000FF"}');
expectEqual(kvn.exec("Cut", blue), "", "the cut to blue");

// --- Output 1 over SRT to the peer, with a stream id that must stay hidden.
var slots = JSON.parse(kvn.settings()).outputs.slots;
slots[0].srt = true;
var srt = slots[0].srtSettings;
srt.type = "Caller";
srt.hostname = "127.0.0.1";
srt.port = peers.srt.port;
srt.latency = 120;
srt.streamId = streamId;
srt.quality = "Test";
srt.codec = "H264";
srt.bitrate = 600;
srt.audioBitrate = 96;
srt.hwEncoder = false;
srt.lowPower = false;
kvn.updateSettings(JSON.stringify({outputs: {slots: slots}}));
waitFor(function () { var s = srtSession(); return s && s.sinks[0].bytes > 20000; }, 20000, "SRT Output 1 sends");

// --- Diagnostics: Start Scan, Copy, Save Log.
var D = "Kavren Diagnostics";
kvn.openDialog("diagnostics");
waitFor(function () { return kvn.windows().indexOf(D) >= 0; }, 3000, "the Diagnostics window");
expectTrue(!kvn.click(D, "Copy"), "Copy waits for a scan");
expectTrue(kvn.click(D, "Start Scan"), "Start Scan");
expectTrue(kvn.click(D, "Copy"), "Copy after the scan");
var report = kvn.clipboard();
expectTrue(/\n\nScan completed\.$/.test(report), "the report ends with the scan line: " + report.slice(-80));
expectTrue(report.indexOf("\n==== Outputs ====\nSRT") >= 0, "the SRT output in the report");
expectTrue(report.indexOf(streamId) < 0, "no stream id in the report");
// The file window is answered once it is up, not after a guessed time.
kvn.when('kvn.windows().split("|").indexOf("Save Log") >= 0',
         'kvn.typeInto("Save Log", "Kavren Diagnostics.txt", "Kavren Diagnostics.txt")', 'kvn.log("no Save Log window")',
         10000);
expectTrue(kvn.click(D, "Save Log"), "Save Log");
waitFor(function () { return kvn.fileExists("home/Kavren Diagnostics.txt"); }, 5000, "the saved log, where the file dialog starts");
expectTrue(kvn.snapshotWindow(D, "diagnostics.png"), "the Diagnostics grab");
var scan = rect(D, "QPushButton");
kvn.log("expect-text diagnostics.png " + scan.x + "," + scan.y + "," + scan.w + "," + scan.h + " Start Scan");
closeWindow(D);

// --- Statistics on SRT, its peer's row, Reset, and a second id keeping the tab.
var S = "Statistics";
kvn.openDialog("statistics:SRT");
waitFor(function () { return kvn.tableRows(S).indexOf("SRT") >= 0; }, 5000, "the SRT row: " + kvn.tableRows(S));
var srtRow = kvn.tableRows(S).split("\n")[0];
expectTrue(srtRow.indexOf("127.0.0.1:" + peers.srt.port) >= 0, "the peer's target in the row: " + srtRow);
expectTrue(srtRow.indexOf(streamId) < 0, "no stream id in the row: " + srtRow);
expectTrue(kvn.click(S, "Reset"), "Reset");
kvn.openDialog("statistics:Encoders");
expectTrue(kvn.tableRows(S).indexOf("127.0.0.1:" + peers.srt.port) >= 0, "still on SRT after statistics:Encoders");
var tabs = rect(S, "QTabBar");
kvn.mouse(S, tabs.x + 20, tabs.y + Math.round(tabs.h / 2), "click");
waitFor(function () { return kvn.tableRows(S).indexOf("Output") >= 0; }, 3000, "the Overview");
var outputRow = kvn.tableRows(S).split("\n").filter(function (r) { return r.indexOf("Output \u00A6") === 0; })[0];
expectEqual(outputRow.split(" \u00A6 ")[5], "0", "Renderer Dropped of the Output after Reset");
closeWindow(S);
slots[0].srt = false;
kvn.updateSettings(JSON.stringify({outputs: {slots: slots}}));

// --- Overlay Settings: Stinger 1 by its id, then Overlay 1's duration hint
// at 25p and its PiP box dragged right: saved on OK, dropped on Cancel.
var O = "Overlay Settings";
function openOverlay(id) {
    kvn.openDialog(id);
    waitFor(function () { return kvn.windows().indexOf(O) >= 0; }, 3000, "the Overlay Settings window");
}
function dragPipRight() {
    var pip = rect(O, "PipBox");
    expectEqual(pip.w, 288, "the PiP box's width");
    // Overlay 1's box is centred at panX 0.5, panY -0.5: three quarters across, three quarters down.
    var x = pip.x + 216, y = pip.y + 121;
    kvn.drag(O, x, y, x + 36, y, 6);
}
openOverlay("overlay:8");
expectEqual(kvn.widgetProperty(O, "overlayNumber", "currentText"), "Stinger 1", "overlay:8 opens Stinger 1");
expectTrue(kvn.pickCombo(O, 0, 0), "Number 1");
expectTrue(kvn.pickCombo(O, 1, 1), "Type PictureInPicture");
expectTrue(kvn.typeInto(O, "0", "1500", "tab"), "Duration 1500");
expectEqual(kvn.widgetProperty(O, "durationHint", "text"), "\u2248 38 frames", "the hint at 25p");
dragPipRight();
expectTrue(kvn.snapshotWindow(O, "overlay.png"), "the Overlay Settings grab");
var hint = rect(O, "durationHint");
kvn.log("expect-text overlay.png " + hint.x + "," + hint.y + "," + Math.max(hint.w, 90) + "," + hint.h + " 38 frames");
var pip = rect(O, "PipBox");
// The box moved from x 216 to 252: its old left edge is now dark, its new right part red.
kvn.log("expect-pixel overlay.png " + (pip.x + 250) + "," + (pip.y + 121) + " #8B0000 40");
kvn.log("expect-pixel overlay.png " + (pip.x + 150) + "," + (pip.y + 121) + " #0C0F12 12");
expectTrue(kvn.clickButton(O, "Cancel"), "Cancel");
waitFor(function () { return kvn.windows().indexOf(O) < 0; }, 3000, "Cancel closes");
expectEqual(kvn.exec("SavePreset", "", "cancelled.kavr"), "", "SavePreset after Cancel");
kvn.log('expect-jq cancelled.kavr .state.overlaySettings[0].pip.panX == 0.5');

openOverlay("overlay");  // the entry picked last
expectEqual(kvn.widgetProperty(O, "overlayNumber", "currentText"), "1", "the remembered entry");
expectTrue(kvn.pickCombo(O, 1, 1), "Type PictureInPicture again");
dragPipRight();
expectTrue(kvn.clickButton(O, "OK"), "OK");
waitFor(function () { return kvn.windows().indexOf(O) < 0; }, 3000, "OK closes");
expectEqual(kvn.exec("SavePreset", "", "overlay.kavr"), "", "SavePreset after OK");
kvn.log('expect-jq overlay.kavr .state.overlaySettings[0].pip.panX == 0.75 and .state.overlaySettings[0].type == "PictureInPicture"');
kvn.log('expect-jq overlay.kavr .state.overlaySettings | length == 16');

// --- Triggers Manager: a trigger added through AddInput and a patch, unticked.
expectEqual(kvn.exec("AddInput", "", "Colour|#00FF00"), "", "AddInput");
var inputs = show().inputs;
var greenInput = inputs[inputs.length - 1];
expectEqual(greenInput.type, "Colour", "the added input");
var green = greenInput.key;
kvn.patchInput(green, JSON.stringify({triggers: [{trigger: "OnTransitionIn", function: "Cut", input: "1",
                                                  duration: 0, delay: 0, value: "", mix: 0, enabled: true}]}));
var T = "Triggers Manager";
kvn.openDialog("triggers");
waitFor(function () { return kvn.tableRows(T).indexOf("OnTransitionIn") >= 0; }, 3000, "the trigger's row");
expectTrue(kvn.tableRows(T).indexOf(" \u00A6 " + greenInput.number + " " + greenInput.title + " \u00A6 ") >= 0,
           "its input's label: " + kvn.tableRows(T));
expectTrue(kvn.windows().indexOf("Triggers Manager (1 trigger)") >= 0, "the title counts it: " + kvn.windows());
var headers = kvn.widgetRects(T, "QHeaderView").split(";").map(function (t) { return t.split(",").map(Number); });
var header = headers.filter(function (r) { return r[2] > r[3]; })[0];
kvn.mouse(T, header[0] + 9, header[1] + header[3] + 10, "click");  // the "On" check box of row 1
waitFor(function () {
    var input = show().inputs.filter(function (i) { return i.key === green; })[0];
    return input.triggers[0].enabled === false;
}, 3000, "the trigger switched off");
expectEqual(kvn.exec("SavePreset", "", "triggers.kavr"), "", "SavePreset after the switch");
kvn.log('expect-jq triggers.kavr [.state.inputs[] | select(.triggers | length > 0) | .triggers[0].enabled] == [false]');
closeWindow(T);

// --- Shortcuts Panel: the "Cut" tile cuts to red and takes the programme colour.
kvn.updateSettings(JSON.stringify({shortcuts: [{fn: "Cut", input: red, title: "Cut", key: "None"},
                                               {fn: "Fade", title: "Off", disabled: true}]}));
var P = "Shortcuts";
kvn.openDialog("shortcutsPanel");
waitFor(function () { return kvn.widgetRect(P, "ShortcutTile") !== ""; }, 3000, "the tile");
expectEqual(kvn.widgetRects(P, "ShortcutTile").split(";").length, 1, "no tile for the disabled shortcut");
var tile = rect(P, "ShortcutTile");
kvn.mouse(P, tile.x + 70, tile.y + 43, "click");
waitFor(function () { return show().active === red; }, 3000, "the tile's cut");
expectTrue(kvn.saveView("Output", "output.png"), "the Output's picture");
kvn.log("expect-pixel output.png 320,180 #FF0000 12");
// Saved once the tile is past the click's flash and shows the Output's colour.
var colour = JSON.parse(kvn.settings()).display.outputColour;
eventually(function () {
    var got = kvn.windowPixels(P, (tile.x + 120) + "," + (tile.y + 45)).split(",").map(Number);
    expectTrue(nearHex(got, colour.substring(1), 12), "the tile's tally: " + got + ", not " + colour);
});
expectTrue(kvn.snapshotWindow(P, "shortcuts.png"), "the Shortcuts grab");
kvn.log("expect-pixel shortcuts.png " + (tile.x + 120) + "," + (tile.y + 45) + " " + colour + " 12");
kvn.log("expect-text shortcuts.png " + tile.x + "," + tile.y + ",70,22 Cut");
