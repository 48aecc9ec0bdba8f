// The Title Designer's canvas and keys on the real program. The starter
// document on a canvas sized to 1000 x 600 shows "Zoom 51%" and the selected
// Bar's marks inside the fitted picture at 12, 26, 976 x 549 (tesseract and
// ffmpeg pixel probes on the window's picture). Keys: Ctrl+C in the Text
// box copies the selected text, not the layer; ten quick Right presses and a
// drag longer than the settle time each undo as one; Ctrl+D duplicates; 301
// edits leave 300 undo records (the saved file by jq). Where setxkbmap and
// xdotool are at hand, the watcher presses Ctrl with the physical C key
// under the Russian layout: it copies the layer.
// screen: 1920x1080 1
function windowTitle() {
    return kvn.windows().split("|").filter(function (t) { return t.indexOf("Kavren Title Designer") === 0; })[0] || "";
}
// The status bar's "<layer>: x, y · w x h" as the window shows it.
function selectionText() {
    var line = kvn.widgetTexts(W).split("\n").filter(function (t) { return /\d+, \d+ \u00B7 \d+ x \d+/.test(t); })[0];
    return (line || "").replace(/^.*?(\S+: \d+, \d+) \u00B7.*$/, "$1");
}
// The layer list's row "<name>    (<kind>)".
// The clipboard as {formats, text}.
function clip() {
    var c = kvn.clipboard(), bar = c.indexOf("|");
    return {formats: c.slice(0, bar).split(","), text: c.slice(bar + 1)};
}
var LAYERS = "application/x-kavren-title-layers";
function clickItem(name) {
    var row = kvn.listItems(W).split("|").map(function (t) { return t.replace(/^\*/, ""); })
        .filter(function (t) { return t.indexOf(name + "    (") === 0; })[0];
    var at = kvn.listItemAt(W, row || name).split(",").map(Number);
    expectEqual(at.length, 2, "the list row of " + name + ": " + kvn.listItems(W));
    kvn.mouse(W, at[0], at[1], "click");
}

var W = "Kavren Title Designer";
kvn.openDialog("titleDesigner");
waitFor(function () { return windowTitle() === "Kavren Title Designer - Untitled"; }, "the designer: " + kvn.windows());

// The canvas at 1000 x 600: the window grows by what the canvas lacks.
var size = kvn.resizeWindow(W, 1260, 780).split("x").map(Number);
var c = rectOf(W, "tdCanvas");
kvn.resizeWindow(W, size[0] + 1000 - c.w, size[1] + 600 - c.h);
c = rectOf(W, "tdCanvas");
expectEqual(c.w + "x" + c.h, "1000x600", "the canvas size");
eventually(function () { expectTrue(kvn.widgetTexts(W).indexOf("Zoom 51%") >= 0, "the zoom shown: " + kvn.widgetTexts(W)); });
expectTrue(kvn.snapshotWindow(W, "canvas.png"), "the window");
var st = rectOf(W, "tdStatus");
kvn.log("expect-text canvas.png " + (st.x + st.w - 100) + "," + st.y + ",100," + st.h + " Zoom 51%");
// The fitted picture is 12, 26, 976 x 549 (scale 976 / 1920); the Bar,
// selected, lies at 140, 790, 1100 x 160 of the document.
function px(x) { return Math.round(c.x + 12 + x * 976 / 1920); }
function py(y) { return Math.round(c.y + 26 + y * 549 / 1080); }
kvn.log("expect-pixel canvas.png " + (px(140) + 3) + "," + (py(790) - 9) + " #0B7A0B 30");  // the name tag
kvn.log("expect-pixel canvas.png " + px(1240) + "," + py(950) + " #FFFFFF 40");            // the resize handle
kvn.log("expect-pixel canvas.png " + px(1200) + "," + py(944) + " #1F4FA8 40");            // the Bar itself

// Ctrl+C in the Headline's Text box copies the typed text, not the layer.
clickItem("Headline");
expectTrue(kvn.typeInto(W, "HEADLINE", "COPY ME", "return"), "the Text row");
// "COPY" selected: a copy of the layer would put all of "COPY ME" there.
expectTrue(kvn.key(W, "Home"), "Home");
for (var k = 0; k < 4; ++k)
    kvn.key(W, "Right", "shift");
expectTrue(kvn.key(W, "C", "ctrl"), "Ctrl+C");
expectEqual(clip().text, "COPY", "the clipboard after Ctrl+C in the Text box");
expectTrue(clip().formats.indexOf(LAYERS) < 0, "no layer on the clipboard: " + kvn.clipboard());
expectEqual(kvn.listItems(W).split("|").length, 3, "no layer pasted or added: " + kvn.listItems(W));

// Ctrl+С (Cyrillic, the physical C key) from outside the program copies
// the selected Description layer, whose text then is the clipboard's.
clickItem("Description");
expectTrue(kvn.setFocusTo(W, "tdCanvas"), "focus on the canvas");
kvn.setClipboard("none");
expectTrue(kvn.snapshotWindow(W, "go-ru-copy.png"), "the watcher's request");
waitFor(function () { return kvn.fileExists("done-ru-copy.txt"); }, "the watcher", 20000);
var pressed = kvn.readFile("done-ru-copy.txt").trim();
if (pressed === "pressed")
    waitFor(function () { return clip().formats.indexOf(LAYERS) >= 0 && clip().text === "Description"; },
            "the layer copied: " + kvn.clipboard());
else
    expectEqual(pressed, "skipped", "the watcher");
expectEqual(kvn.listItems(W).split("|").length, 3, "nothing added by the copy: " + kvn.listItems(W));

// Ten quick Right presses on the canvas, then one undo.
clickItem("Bar");
kvn.sleep(700);  // the Text box's edit, written as it lost the focus, settles
expectTrue(kvn.setFocusTo(W, "tdCanvas"), "focus on the canvas");
expectEqual(selectionText(), "Bar: 140, 790", "the Bar before the nudges");
for (var i = 0; i < 10; ++i)
    kvn.key(W, "Right");
expectEqual(selectionText(), "Bar: 150, 790", "ten nudges");
kvn.sleep(700);
expectTrue(kvn.key(W, "Z", "ctrl"), "undo the nudges");
expectEqual(selectionText(), "Bar: 140, 790", "the nudges undone as one");

// A drag held for a second, past the 600 ms after which an edit settles.
var from = {x: px(1150), y: py(930)};
kvn.mouse(W, from.x, from.y, "press");
for (var step = 1; step <= 10; ++step) {
    kvn.mouse(W, from.x + step * 10, from.y, "move");
    kvn.sleep(100);
}
kvn.mouse(W, from.x + 100, from.y, "release");
expectTrue(selectionText() !== "Bar: 140, 790" && selectionText().indexOf("Bar: ") === 0,
           "the drag moved the Bar: " + selectionText());
kvn.sleep(700);
expectTrue(kvn.setFocusTo(W, "tdCanvas"), "focus on the canvas");
expectTrue(kvn.key(W, "Z", "ctrl"), "undo the drag");
expectEqual(selectionText(), "Bar: 140, 790", "the drag undone as one");

// Ctrl+D duplicates the Bar (the first of 301 edits); the duplicate then
// goes up a layer (Ctrl+]) and back (Ctrl+[) in turn. The list changes with
// each undo while records remain: 300 undos change it and the ones after do
// not, leaving the state after the first edit.
expectTrue(kvn.key(W, "D", "ctrl"), "Ctrl+D");
expectEqual(kvn.listItems(W).split("|").length, 4, "the duplicate: " + kvn.listItems(W));
var first = kvn.listItems(W);
for (var e = 2; e <= 301; ++e)
    kvn.key(W, e % 2 ? "[" : "]", "ctrl");
expectEqual(kvn.listItems(W), first, "300 moves up and down");
var undone = 0, list = first;
for (var u = 0; u < 303; ++u) {
    kvn.key(W, "Z", "ctrl");
    var now = kvn.listItems(W);
    if (now !== list)
        ++undone;
    list = now;
}
expectEqual(undone, 300, "the undo records of 301 edits");
expectEqual(list, first, "the state after the first edit");

// Saved as keys.kavrtitle for jq.
expectTrue(kvn.typeInto(W, "Untitled", "keys", "return"), "the Name field");
kvn.answerModal("Save", 400);
expectTrue(kvn.setFocusTo(W, "tdCanvas"), "focus on the canvas");
expectTrue(kvn.key(W, "S", "ctrl"), "Ctrl+S");
waitFor(function () { return windowTitle() === "Kavren Title Designer - keys (keys.kavrtitle)"; },
        "saved: " + windowTitle());
var saved = "home/Documents/KavrenStorage/Titles/keys.kavrtitle";
kvn.log("expect-jq " + saved + ' [.layers[] | .name] == ["Bar","Bar1","Headline","Description"]');
kvn.log("expect-jq " + saved + " [.layers[] | [.x, .y]] == [[140,790],[160,810],[180,800],[180,882]]");
kvn.log("expect-jq " + saved + ' [.layers[] | .text // empty] == ["COPY ME","Description"]');
