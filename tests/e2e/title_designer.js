// The Title Designer on the real program: the named dialog opens it; a
// text layer added with "+" gets "KAVREN 42" typed into its Text row and is
// dragged near the right edge, where it snaps; Ctrl+S saves news.kavrtitle
// through the Save As dialog; "Add as Input" adds input 3; keys copy,
// duplicate and undo; closing with changes asks once and Cancel keeps the
// window. Judged from outside: tesseract reads the new input's picture,
// jq compares the saved file with a golden, ffmpeg probes the window's
// canvas for the selection marks, tesseract reads its Opacity field.
function windowTitle() {
    return kvn.windows().split("|").filter(function (t) { return t.indexOf("Kavren Title Designer") === 0; })[0] || "";
}

var W = "Kavren Title Designer";
kvn.openDialog("titleDesigner");
waitFor(function () { return windowTitle() === "Kavren Title Designer - Untitled"; }, "the designer: " + kvn.windows());
kvn.openDialog("titleDesigner");
kvn.sleep(100);
expectEqual(kvn.windows().split("|").filter(function (t) { return t.indexOf(W) === 0; }).length, 1, "one designer");

// The document's name, then a text layer from the top bar's "+ Text".
expectTrue(kvn.typeInto(W, "Untitled", "news", "return"), "the Name field");
waitFor(function () { return windowTitle() === "Kavren Title Designer - news *"; }, "the new name: " + windowTitle());
expectTrue(kvn.clickTip(W, "Add Text layer"), "+ Text");
expectTrue(kvn.typeInto(W, "Text", "KAVREN 42"), "the Text row");

// The canvas fits 1920 x 1080 with 12 pixels around; the new layer sits at
// x 560, y 480, 800 x 120. Dragged to x about 1117 it snaps to 1120 (the
// right edge), 8 widget pixels of reach.
var c = rectOf(W, "tdCanvas");
var s = Math.max(Math.min((c.h - 24) / 1080, (c.w - 24) / 1920), 0.02);
var rw = Math.round(s * 1920), rh = Math.round(s * 1080);
var rx = c.x + Math.round((c.w - rw) / 2), ry = c.y + Math.round((c.h - rh) / 2);
function wx(x) { return Math.round(rx + x * s); }
function wy(y) { return Math.round(ry + y * s); }
kvn.drag(W, wx(960), wy(540), wx(960 + 557), wy(540), 12);
kvn.sleep(700);  // the drag's undo step settles

// Ctrl+S: no file yet, so the Save As dialog proposes news.kavrtitle.
kvn.answerModal("Save", 400);
expectTrue(kvn.setFocusTo(W, "tdCanvas"), "focus on the canvas");
expectTrue(kvn.key(W, "S", "ctrl"), "Ctrl+S");
waitFor(function () { return windowTitle() === "Kavren Title Designer - news (news.kavrtitle)"; },
        "saved: " + windowTitle());

// Add as Input: the saved template as input 3.
expectTrue(kvn.click(W, "Add as Input"), "Add as Input");
waitFor(function () { return kvn.windows().indexOf("Added Input 3 news") >= 0; }, "the toast: " + kvn.windows());
var added = show().inputs[2];
expectEqual(added.type, "Title", "the new input's type");
expectEqual(added.title, "news", "the new input's title");
expectEqual(kvn.exec("Cut", added.key), "", "the new input to the Output");
// Saved once its 600 ms transition-in is drawn: no new picture over 10 frames.
picturesSettled(added.key, "the title's transition-in", 0);
expectTrue(kvn.saveView(added.key, "news.png"), "the new input's view");

// Keys: Ctrl+D on the canvas duplicates (Text2 above Text1), ten Right
// presses undo as one, Ctrl+Z twice leaves the saved document again.
expectTrue(kvn.setFocusTo(W, "tdCanvas"), "focus on the canvas");
expectTrue(kvn.key(W, "D", "ctrl"), "Ctrl+D");
waitFor(function () { return kvn.listItems(W).indexOf("Text2") >= 0; }, "the duplicate: " + kvn.listItems(W));
for (var i = 0; i < 10; ++i)
    kvn.key(W, "Right");
kvn.sleep(700);
expectTrue(kvn.key(W, "Z", "ctrl"), "undo the nudges");
expectTrue(kvn.key(W, "Z", "ctrl"), "undo the duplicate");
waitFor(function () { return kvn.listItems(W).indexOf("Text2") < 0; }, "the duplicate undone: " + kvn.listItems(W));
expectEqual(windowTitle(), "Kavren Title Designer - news (news.kavrtitle)", "back at the saved state");

// The canvas with the selected layer's marks.
expectTrue(kvn.snapshotWindow(W, "designer.png"), "the window");
var tag = {x: wx(1120) + 2, y: wy(480) - 10};
kvn.log("expect-pixel designer.png " + tag.x + "," + tag.y + " #0B7A0B 30");
kvn.log("expect-pixel designer.png " + wx(1920) + "," + wy(600) + " #FFFFFF 40");
// The selected layer's Opacity reads whole beside its arrows.
var opacity = rectOf(W, "tdOpacity");
kvn.log("expect-text designer.png " + [opacity.x, opacity.y, opacity.w, opacity.h].join(",") + " 1.00");

// A change, then closing: asked once, Cancel keeps the window.
expectTrue(kvn.clickTip(W, "Add Rectangle layer"), "+ Rectangle");
kvn.answerModal("Cancel", 300);
kvn.closeWindows();
kvn.sleep(800);
expectTrue(windowTitle().indexOf("news (news.kavrtitle) *") > 0, "Cancel keeps the window: " + kvn.windows());
kvn.answerModal("No", 300);
kvn.closeWindows();
waitFor(function () { return windowTitle() === ""; }, "No closes it: " + kvn.windows());
