// peers: desktop
// The command palette on the real program, on a display with a window
// manager (openbox): Ctrl+K pressed through XTest (palette.peers.sh) opens
// it; "cut 3" offers Cut with Input 3 and Enter cuts to input 3 (pixels of
// the saved Output) and records the call first in ext.palette.recent
// (jq on settings.json); "fade 2 500" runs Fade with Input 2 and Duration
// 500; a grab of the palette shows the section heading and the matched
// label (tesseract). The window list has the four "Control" entries and
// "OSC Settings" opens the Settings page OSC. Bad input: an input removed
// while its row is shown, a failing call (error line, nothing recorded),
// a query of 2,000 characters, "__RemoteClick" without a bar or a window.
var P = "Command Palette";
function query() { return kvn.exec("__PaletteQuery"); }
function recent() {
    var ext = JSON.parse(kvn.settings()).ext;
    return ext && ext.palette ? ext.palette.recent : [];
}
function typeAndWait(text, selected) {
    expectEqual(kvn.exec("__PaletteType", "", text), "", "typing " + text);
    waitFor(function () { return query() === text + " | " + selected; }, 5000, text + ": " + query());
}

kvn.updateSettings(JSON.stringify({display: {outputSize: "640x360", frameRate: "PAL 25p"}}));
while (show().inputs.length > 0)
    kvn.exec("RemoveInput", show().inputs[0].key);
var red = kvn.addInput("Colour", '{"colour":"#FF0000"}');
var green = kvn.addInput("Colour", '{"colour":"#00FF00"}');
var blue = kvn.addInput("Colour", '{"colour":"#0000FF"}');
expectEqual(kvn.exec("Cut", red), "", "red on Program");

// The window list's "Control" group.
var tools = JSON.parse(kvn.dialogs()).tools;
["Command Palette  (Ctrl/Cmd+K)", "Button Deck", "OSC Monitor", "OSC Settings"].forEach(function (entry) {
    expectTrue(tools.indexOf(entry) >= 0, "the window entry " + entry + ": " + tools);
});

// Ctrl+K on the main window opens the palette.
expectTrue(kvn.activate(""), "the main window active");
waitFor(function () { return kvn.activeWindow() !== ""; }, 5000, "an active window");
kvn.hook("snapshotPng", "go-ctrlk.png");
waitFor(function () { return kvn.fileExists("done-ctrlk.txt"); }, 10000, "the Ctrl+K press");
waitFor(function () { return query() !== "(closed)"; }, 5000, "the palette after Ctrl+K: " + kvn.windows());
expectEqual(query(), " | Add Input\u2026", "an empty search: the Windows section, its first row selected");

// "cut 3": the Run item, then Enter.
typeAndWait("cut 3", "Cut");
expectEqual(kvn.exec("__PaletteKey", "", "Enter"), "", "Enter");
waitFor(function () { return show().active === blue; }, 5000, "input 3 on Program");
waitFor(function () { return query() === "(closed)"; }, 5000, "the palette closed");
expectOutput("the Output", [[320, 180, "#0000FF", 24]], "cut3.png");
expectEqual(recent()[0], {label: "Cut 3", p: {Function: "Cut", Input: "3"}, t: "fn"}, "the first recent action");

// "fade 2 500": Fade with Input 2 and Duration 500.
typeAndWait("fade 2 500", "Fade");
expectEqual(kvn.exec("__PaletteKey", "", "Return"), "", "Return");
waitFor(function () { return show().active === green; }, 5000, "input 2 after the fade");
expectEqual(recent()[0].p, {Duration: "500", Function: "Fade", Input: "2"}, "the fade's parameters");

// "Input Settings…" closes the palette, then opens that input's window.
typeAndWait("2 Input Settings", "2 Colour #00FF00 \u203A Input Settings\u2026");
expectEqual(kvn.exec("__PaletteKey", "", "Enter"), "", "Enter on Input Settings");
waitFor(function () { return kvn.windows().split("|").indexOf("Input: 2 Colour #00FF00") >= 0; }, 5000,
        "the input's settings window: " + kvn.windows());
expectEqual(query(), "(closed)", "the palette closed first");
kvn.closeWindows();

// The grab: the Functions heading and the matched label.
typeAndWait("cut", "Cut");
var list = rectOf(P, "paletteList");
expectTrue(kvn.snapshotWindow(P, "palette.png"), "the palette's picture");
kvn.log("expect-text palette.png " + [list.x + 8, list.y, 200, 24].join(",") + " FUNCTIONS");
kvn.log("expect-text palette.png " + [list.x + 40, list.y + 24, 120, 38].join(",") + " Cut");

// Tab completes the selected function's name and a space.
expectEqual(kvn.exec("__PaletteKey", "", "Tab"), "", "Tab");
waitFor(function () { return query() === "Cut  | Cut"; }, 5000, "Tab completed: " + query());
// Down moves to the next item row; PageUp and Up stop at the first.
typeAndWait("over", "OverlayInput1");
kvn.exec("__PaletteKey", "", "Down");
expectEqual(query(), "over | OverlayInput2", "Down");
kvn.exec("__PaletteKey", "", "PageUp");
expectEqual(query(), "over | OverlayInput1", "PageUp to the first item row");
kvn.exec("__PaletteKey", "", "Up");
expectEqual(query(), "over | OverlayInput1", "Up on the first item row stays");

// A failing call: the error line, the palette stays, nothing recorded.
var before = JSON.stringify(recent());
typeAndWait("SetVolume nosuch 50", "SetVolume");
expectEqual(kvn.exec("__PaletteKey", "", "Enter"), "", "Enter on a failing call");
waitFor(function () { return kvn.exec("__PaletteError") !== "(none)"; }, 5000, "the error line");
expectTrue(query().indexOf("SetVolume nosuch 50 | ") === 0, "the palette stays open: " + query());
expectEqual(JSON.stringify(recent()), before, "nothing recorded");
// The next keystroke hides it.
typeAndWait("SetVolume nosuch 5", "SetVolume");
expectEqual(kvn.exec("__PaletteError"), "(none)", "the error line gone");

// An input removed while its row is shown.
typeAndWait("3 Colour Preview", "3 Colour #0000FF \u203A Preview");
expectEqual(kvn.exec("RemoveInput", blue), "", "input 3 removed");
expectEqual(kvn.exec("__PaletteKey", "", "Enter"), "", "Enter on the removed input's row");
expectEqual(kvn.exec("__PaletteError"), "Input not found", "the removed input");

// 2,000 characters: nothing matches, nothing breaks.
var longText = new Array(2001).join("x");
expectEqual(kvn.exec("__PaletteType", "", longText), "", "a long query");
expectEqual(query(), longText + " | ", "no item for a long query");
expectEqual(kvn.exec("__PaletteKey", "", "escape"), "", "a key name of the wrong case does nothing");
expectEqual(kvn.exec("__PaletteKey", "", "Escape"), "", "Escape");
waitFor(function () { return query() === "(closed)"; }, 5000, "closed by Escape");
expectEqual(kvn.exec("__PaletteKey", "", "Down"), "Palette not open", "a key without a palette");

// "OSC Settings" through the palette opens the Settings page OSC.
typeAndWait("OSC Settings", "OSC Settings");
expectEqual(kvn.exec("__PaletteKey", "", "Enter"), "", "Enter on OSC Settings");
waitFor(function () { return kvn.windows().indexOf("Settings") >= 0 && kvn.widgetTexts("Settings").indexOf("OSC") >= 0; },
        5000, "the Settings window on OSC: " + kvn.windows());

// The remote module's hidden functions.
expectEqual(kvn.exec("__RemoteClick", "", "OK"), "Value = window|button", "no bar");
expectEqual(kvn.exec("__RemoteClick", "", "Nowhere|OK"), "Not found: Nowhere|OK", "no such window");
expectEqual(kvn.exec("__RemoteSetText", "", "Settings|x"), "Not found: Settings|x", "two parts");
var missing = kvn.exec("__RemoteShortcut", "", "F13");
expectTrue(missing.indexOf("No shortcut F13 (have: ") === 0 && missing.indexOf("Ctrl+K, Ctrl+Shift+P") > 0,
           "the main window's shortcuts listed: " + missing);
expectEqual(kvn.exec("__RemoteShortcut", "", "Ctrl+Shift+P"), "", "Ctrl+Shift+P by name");
waitFor(function () { return query() !== "(closed)"; }, 5000, "the palette by its second shortcut");
"ok";
