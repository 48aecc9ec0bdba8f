// The Rundown window in the real program: opened from the dialog
// "rundown"; Add, Move up/down and Duration cells typed "OPEN" then "abc"
// (refused, the stored value kept); the editor adds a step Fade on input 2
// and GO runs it; a double-click on row 3 sends "RundownSelect" 3 (call
// recorder). Row colours and the GO button's texts are judged on window
// snapshots (pixels, tesseract), the Output monitor's countdown box on the
// main window's snapshot, and the status tile's texts and click.
var W = "Rundown";
function rundownDoc() { return show().ext.rundown || {segments: []}; }
function names() { return rundownDoc().segments.map(function (s) { return s.name; }); }
function rows() { return kvn.tableRows(W).split("\n").map(function (r) { return r.replace(/^\*/, "").split(" \u00A6 "); }); }
function isOpen(title) { return kvn.windows().split("|").indexOf(title) >= 0; }

while (show().inputs.length > 0)
    kvn.exec("RemoveInput", show().inputs[0].key);
var red = kvn.addInput("Colour", '{"colour":"#FF0000"}');
var green = kvn.addInput("Colour", '{"colour":"#00FF00"}');
expectEqual(kvn.exec("CutDirect", red), "", "red on the Output");

kvn.openDialog("rundown");
waitFor(function () { return isOpen(W); }, "the Rundown window");
for (var i = 0; i < 3; ++i)
    expectTrue(kvn.click(W, "Add"), "Add " + (i + 1));
waitFor(function () { return names().length === 3; }, "three segments");
expectEqual(names(), ["Segment 1", "Segment 2", "Segment 3"], "the added segments");
expectTrue(kvn.clickTableRow(W, 1), "row 2");
expectTrue(kvn.clickTip(W, "Move up"), "Move up");
waitFor(function () { return names()[0] === "Segment 2"; }, "Segment 2 moved up");
expectTrue(kvn.clickTip(W, "Move down"), "Move down");
waitFor(function () { return names()[1] === "Segment 2"; }, "Segment 2 moved down again");

// Duration of row 1: "OPEN" makes it open ended, "abc" is refused. The
// cell editor opens on the edit key, takes the text pasted into it, and
// Return commits it (the window stays open).
expectTrue(kvn.clickTableRow(W, 0), "row 1");
function typeDuration(current, text) {
    expectTrue(kvn.setFocusTo(W, "QTableWidget"), "the table's focus");
    kvn.key(W, "Home");
    kvn.key(W, "Right");
    kvn.key(W, "Right");
    expectTrue(kvn.key(W, "F2"), "the edit key");
    waitFor(function () { return kvn.focusClass(W).indexOf("LineEdit") >= 0; }, "the cell editor for " + text + " (focus " + kvn.focusClass(W) + ")");
    kvn.setClipboard(text);
    expectTrue(kvn.key(W, "V", "ctrl"), "pasted " + text);
    expectTrue(kvn.key(W, "Return"), "Return");
}
typeDuration("01:00", " OPEN ");
waitFor(function () { return rundownDoc().segments[0].duration === 0; }, "an open segment");
waitFor(function () { return rows()[0][2] === "open"; }, "the cell reads open");
typeDuration("open", "abc");
waitFor(function () { return rows()[0][2] === "open"; }, "the stored value back after abc");
expectTrue(isOpen(W), "the window stays open after Return");
expectEqual(rundownDoc().segments[0].duration, 0, "abc changed nothing");
kvn.updateState(JSON.stringify({ext: {rundown: {title: "", segments: rundownDoc().segments.map(function (s, n) {
    s.duration = [0, 600, 900][n];  // the first one open, the others minutes long
    return s;
})}}}));
waitFor(function () { return rows()[1][2] === "10:00"; }, "the durations read back");
kvn.updateState(JSON.stringify({ext: {rundown: {title: "", segments: rundownDoc().segments.map(function (s, n) {
    s.duration = [300, 600, 900][n];
    return s;
})}}}));
waitFor(function () { return rows()[0][2] === "05:00"; }, "segment 1 of five minutes");

// The editor: a step Fade on input 2 for segment 1.
expectTrue(kvn.click(W, "Add Step"), "Add Step");
waitFor(function () { return rundownDoc().segments[0].steps.length === 1; }, "a step");
var seen = {};
var functions = JSON.parse(kvn.functions()).map(function (f) { return f.name || f; }).filter(function (n) {
    return seen[n] ? false : (seen[n] = true);
});
functions.sort(function (a, b) { var x = a.toLowerCase(), y = b.toLowerCase(); return x < y ? -1 : x > y ? 1 : 0; });
// The pane's choosers: input, transition, overlay, overlay input; then the card's function and input.
// The card shows on the next turn of the event loop.
waitFor(function () { return kvn.pickCombo(W, 4, functions.indexOf("Fade") + 1); }, "the function Fade");
expectTrue(kvn.pickCombo(W, 5, 2), "input 2 for the step");
waitFor(function () { var s = rundownDoc().segments[0].steps[0]; return s.function === "Fade" && s.input === green; },
        "the step Fade|" + green);

// Before the start: GO names the first segment, Stop is off.
var buttons = rects(kvn.widgetRects(W, "kvn::Btn"));
var go = buttons.filter(function (b) { return b.w >= 190; })[0];
expectTrue(go !== undefined, "the GO button");
// tesseract reads the words of the text; the rectangle (from the button's
// centre, the text being centred) leaves out the triangle and slash.
function goText(png, text, from, to) {
    var c = go.x + Math.floor(go.w / 2);
    kvn.log("expect-text " + png + " " + (c + from) + "," + (go.y + 3) + "," + (to - from) + "," + (go.h - 6) + " " + text);
}
expectTrue(kvn.snapshotWindow(W, "before.png"), "the window before the start");
goText("before.png", "firstsegment", -24, 80);

// GO: segment 1 on air, its step fades to input 2.
kvn.hook("calls.record");
expectTrue(kvn.click(W, "GO  ▶  first segment"), "GO");
waitFor(function () { return show().active === green; }, "the step's Fade put input 2 on the Output");
var header = rects(kvn.widgetRects(W, "QHeaderView"))[0];
var x = header.x + header.w - 196;  // the empty "Auto" column
function rowY(r) { return header.y + header.h + 26 * r + 13; }
// Row 3 selected (a pending row), then a snapshot: on air, next, selected.
expectTrue(kvn.clickTableRow(W, 2), "row 3 selected");
waitFor(function () { return kvn.tableRows(W).split("\n")[2].charAt(0) === "*"; }, "row 3 selected");
expectTrue(kvn.snapshotWindow(W, "running.png"), "the window with the show running");
kvn.log("expect-pixel running.png " + x + "," + rowY(0) + " #8B0000 6");
kvn.log("expect-pixel running.png " + x + "," + rowY(1) + " #0B5D1E 6");
kvn.log("expect-pixel running.png " + x + "," + rowY(2) + " #25476B 6");
kvn.log("expect-pixel running.png " + x + "," + (rowY(2) - 13) + " #3D8EF0 6");
goText("running.png", "NEXT", 6, 50);

// The Output monitor's countdown box: top right of the picture, black of
// alpha 170 over the programme's red.
var views = rects(kvn.widgetRects("", "kvn::MonitorView")).filter(function (r) { return r.w > 300; });
views.sort(function (a, b) { return a.x - b.x; });
var out = views[1];
var pw = out.w, ph = Math.round(out.w * 9 / 16);
if (ph > out.h) { ph = out.h; pw = Math.round(out.h * 16 / 9); }
var picture = {x: out.x + Math.floor((out.w - pw) / 2), y: out.y + Math.floor((out.h - ph) / 2), w: pw, h: ph};
var g = Math.max(10, Math.floor(picture.h / 14)), s = Math.max(8, Math.floor(g * 5 / 12));
var boxRight = picture.x + picture.w - 1 - Math.floor(g / 3), boxTop = picture.y + Math.floor(g / 3);
var boxHeight = s + g + Math.floor(g / 2);
kvn.log("output picture " + JSON.stringify(picture) + " g=" + g + " s=" + s);
function boxPoints(inside) {
    return [[boxRight - 3, boxTop + Math.floor(boxHeight / 2), inside], [boxRight - 3, boxTop + 3, inside],
            [boxRight + 3, boxTop + Math.floor(boxHeight / 2), "#FF0000"], [boxRight - 3, boxTop - 3, "#FF0000"],
            [boxRight - 3, boxTop + boxHeight + 3, "#FF0000"]];
}
// The main window saved once its monitor shows the picture awaited (the
// monitor takes the render thread's pictures a frame or more behind), then
// judged from the file.
function snapshotBox(png, inside, what) {
    var points = boxPoints(inside), last = "";
    try {
        waitFor(function () {
            last = kvn.windowPixels("", points.map(function (p) { return p[0] + "," + p[1]; }).join(";"), png);
            return last.split(";").every(function (item, i) {
                var got = item.split(",").map(Number);
                return [1, 3, 5].every(function (at, k) { return Math.abs(got[k] - parseInt(points[i][2].substr(at, 2), 16)) <= 10; });
            });
        }, what);
    } catch (e) {
        throw new Error(e.message + ": " + last);
    }
    points.forEach(function (p) { kvn.log("expect-pixel " + png + " " + p[0] + "," + p[1] + " " + p[2] + " 10"); });
}
kvn.exec("CutDirect", red);
waitFor(function () { return show().active === red; }, "red back on the Output");
snapshotBox("overlay.png", "#550000", "the main window with the box");

// The status tile: the countdown of segment 1.
var tile = function () { return kvn.widgetTexts("").split("\n").filter(function (t) { return t.indexOf("1/3") >= 0 || t.indexOf("Show finished") >= 0; }).join(" "); };
waitFor(function () { return /1\/3 Segment 1.*\b0[45]:\d\d\b/.test(tile()); }, "the tile's countdown: " + tile());

// The switch off: no box.
expectTrue(kvn.click(W, "Countdown on Output monitor"), "the switch");
waitFor(function () { return settingsExt().monitorOverlay === false; }, "the switch stored");
function settingsExt() { return (JSON.parse(kvn.settings()).ext || {}).rundown || {}; }
snapshotBox("switched-off.png", "#FF0000", "the main window without the box");
expectTrue(kvn.click(W, "Countdown on Output monitor"), "the switch on again");

// A double-click on row 3 sends RundownSelect 3.
kvn.mouse(W, header.x + 22, rowY(2), "dblclick");
waitFor(function () { return JSON.parse(kvn.route("rundown", "/rundown/state")).index === 2; }, "segment 3 on air");
var calls = JSON.parse(kvn.hook("calls")).filter(function (c) { return c.Function === "RundownSelect"; });
expectEqual(calls.map(function (c) { return c.Value; }), ["3"], "the double-click's call");

// The end: no box, the tile's finished form, GO disabled.
expectTrue(kvn.click(W, "GO  ■  end show"), "GO ends the show");
waitFor(function () { return JSON.parse(kvn.route("rundown", "/rundown/state")).finished; }, "the show ended");
waitFor(function () { return tile().indexOf("✓ Show finished") >= 0; }, "the tile's finished form: " + tile());
snapshotBox("ended.png", "#FF0000", "the main window after the end");

// A click on the tile opens the window again.
kvn.closeWindows();
waitFor(function () { return !isOpen(W); }, "the window closed");
var at = rectOf("", "kvn::showctl::RundownStatus");
kvn.mouse("", at.x + Math.floor(at.w / 2), at.y + Math.floor(at.h / 2), "click");
waitFor(function () { return isOpen(W); }, "the tile's click opens the window");
"rundown window ok";
