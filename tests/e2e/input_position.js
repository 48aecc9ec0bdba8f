// The Input Settings window's Position and Layers tabs on the real program:
// red, green, blue and white Colour inputs. Drags of the Position tab's box
// (plain, Shift, Ctrl), the yellow guides on the Preview monitor and the
// header while the mouse is down, Copy to the X clipboard (read by xclip,
// input_position.peers.sh) and Paste on another input, Add, the "2x2"
// preset, Edit, Export and Import of the layers file. Judged by the Output's
// pixels (ffmpeg on saveOutput PNGs), the main and settings windows' PNGs,
// jq on the clipboard text and the layers file, and the warnings' texts
// (input_position.check.sh).
var OW = 320, OH = 180;
kvn.updateSettings(JSON.stringify({display: {outputSize: OW + "x" + OH}}));
while (show().inputs.length > 0)
    expectEqual(kvn.exec("RemoveInput", show().inputs[0].key), "", "RemoveInput");
var work = kvn.readFile("work-folder.txt");
function colourInput(colour, title) {
    var key = kvn.addInput("Colour", JSON.stringify({colour: colour}));
    kvn.patchInput(key, JSON.stringify({title: title}));
    return key;
}
var host = colourInput("#FF0000", "Host");
var green = colourInput("#00FF00", "Green");
var blue = colourInput("#0000FF", "Blue");
var white = colourInput("#FFFFFF", "White");
kvn.patchInput(host, JSON.stringify({positionMain: {zoom: 0.5}}));
expectEqual(kvn.exec("Cut", host), "", "Cut to the host");
expectEqual(kvn.exec("PreviewInput", host), "", "the host on Preview too");

var RED = "#FF0000", GREEN = "#00FF00", BLUE = "#0000FF", WHITE = "#FFFFFF", BLACK = "#000000";
var YELLOW = "#FFD400";
// Red spans x 80..240, y 45..135 at zoom 0.5.
expectOutput("the first state", [[84, 90, RED], [76, 90, BLACK], [236, 90, RED], [244, 90, BLACK]]);

kvn.openInputSettings(host, "Position");
var W = "Input: 1 Host";
waitFor(function () { return kvn.windows().split("|").indexOf(W) >= 0; }, "the Host window");
eventually(function () {
    expectEqual(kvn.widgetProperty(W, "positionPaste", "enabled"), "false", "Paste before any Copy");
});
var box = rectOf(W, "positionBox");
expectEqual(box.w + "x" + box.h, "224x126", "the box at the output's ratio");
var c = {x: box.x + 112, y: box.y + 63};
function pan() {
    var p = input(host).positionMain;
    return [p.zoom, p.panX, p.panY].join(",");
}
// Presses at the box's centre and moves (dx, dy) in `steps`; released unless `hold`.
function dragBox(dx, dy, modifiers, hold) {
    kvn.mouse(W, c.x, c.y, "press", modifiers);
    for (var s = 1; s <= 4; ++s)
        kvn.mouse(W, c.x + Math.round(dx * s / 4), c.y + Math.round(dy * s / 4), "move", modifiers);
    if (!hold)
        kvn.mouse(W, c.x + dx, c.y + dy, "release", modifiers);
}

// --- A quarter of the box's width moves red by a quarter of the frame.
dragBox(56, 0, "", true);
waitFor(function () { return pan() === "0.5,0.5,0"; }, "panned a quarter: " + pan());

// Still held: yellow on the frame's centre lines of the Preview monitor and of the header picture.
function pictureIn(view) {
    var w = view.w, h = Math.round(view.w * OH / OW);
    if (h > view.h) {
        h = view.h;
        w = Math.round(view.h * OW / OH);
    }
    return {x: view.x + Math.floor((view.w - w) / 2), y: view.y + Math.floor((view.h - h) / 2), w: w, h: h};
}
function at(r, fx, fy) {
    return [r.x + Math.min(Math.round(r.w * fx), r.w - 1), r.y + Math.min(Math.round(r.h * fy), r.h - 1)];
}
// The settings window is the main window's child: its header view is left out.
var headerView = rectOf(W, "kvn::MonitorView");
var monitors = rects(kvn.widgetRects("", "kvn::MonitorView")).filter(function (r) {
    return r.w > 300 && JSON.stringify(r) !== JSON.stringify(headerView);
});
monitors.sort(function (a, b) { return a.x - b.x; });
expectEqual(monitors.length, 2, "the two monitors: " + JSON.stringify(monitors));
var preview = pictureIn(monitors[0]);
var header = pictureIn(headerView);
// The red box (x 0.5..1, y 0.25..0.75) lines up at x 0.5 and 1 and at y 0.5:
// a point on each of two lines where the picture is red once released.
function guidePoints(r) {
    return [at(r, 1, 0.4), at(r, 0.75, 0.5)];
}
// Saves the window `title` as `png` once it paints `colour` at each point
// (the monitors repaint on a later frame), and names them for the judge.
function snapshotShowing(title, png, points, colour) {
    eventually(function () {
        var got = kvn.windowPixels(title, points.map(function (p) { return p.join(","); }).join(";")).split(";");
        got.forEach(function (g, i) {
            expectTrue(nearHex(g.split(",").map(Number), colour.substring(1), 40),
                       png + " at " + points[i] + ": " + g + ", not " + colour);
        });
    });
    expectTrue(kvn.snapshotWindow(title, png), "the snapshot " + png);
    points.forEach(function (p) { kvn.log("expect-pixel " + png + " " + p[0] + "," + p[1] + " " + colour + " 40"); });
}
snapshotShowing("", "held-main.png", guidePoints(preview), YELLOW);
snapshotShowing(W, "held-header.png", guidePoints(header), YELLOW);
kvn.mouse(W, c.x + 56, c.y, "release");
snapshotShowing("", "released-main.png", guidePoints(preview), RED);
snapshotShowing(W, "released-header.png", guidePoints(header), RED);
expectOutput("a quarter to the right", [[164, 90, RED], [156, 90, BLACK], [316, 90, RED], [240, 49, RED],
                                        [240, 41, BLACK]]);

// --- Shift: only the zoom, the height of the move ignored.
dragBox(28, 20, "shift");
waitFor(function () { return pan() === "0.75,0.5,0"; }, "zoomed only: " + pan());
expectOutput("zoomed to 0.75", [[124, 90, RED], [116, 90, BLACK], [240, 26, RED], [240, 18, BLACK]]);

// --- The left edge 4 box pixels short of the centre line: snapped, but not with Ctrl.
function fromHalf() {
    kvn.patchInput(host, JSON.stringify({positionMain: {zoom: 0.5, panX: 0, panY: 0}}));
    waitFor(function () { return pan() === "0.5,0,0"; }, "back to the start");
    kvn.sleep(200);
}
fromHalf();
dragBox(52, 0, "ctrl");
waitFor(function () { return pan() === "0.5,0.464,0"; }, "placed freely: " + pan());
expectOutput("4 px short with Ctrl", [[150, 90, BLACK], [158, 90, RED]]);
fromHalf();
dragBox(52, 0, "");
waitFor(function () { return pan() === "0.5,0.5,0"; }, "snapped: " + pan());

// --- Copy: twelve keys of compact JSON on the X clipboard; Paste on input 2.
kvn.patchInput(host, JSON.stringify({positionMain: {zoom: 0.6, panX: -0.3, panY: 0.2, rotate: 10, cropX1: 0.1}}));
waitFor(function () { return pan() === "0.6,-0.3,0.2"; }, "the record to copy");
kvn.sleep(200);
expectTrue(kvn.clickButton(W, "Copy"), "Copy");
waitFor(function () { return kvn.windows().indexOf("Position copied") >= 0; }, "the toast: " + kvn.windows());
expectTrue(kvn.saveOutput("go-clip.png"), "the clipboard's turn");
waitFor(function () { return kvn.fileExists("clip.txt"); }, "xclip's copy", 8000);
var clip = kvn.readFile("clip.txt");
expectTrue(!/\s/.test(clip), "compact JSON: " + clip);
expectEqual(Object.keys(JSON.parse(clip)).length, 12, "twelve keys");
kvn.log("expect-jq clip.txt (keys | length) == 12 and .zoom == 0.6 and .panX == -0.3 and .rotate == 10");
kvn.openInputSettings(green, "Position");
var W2 = "Input: 2 Green";
waitFor(function () { return kvn.windows().split("|").indexOf(W2) >= 0; }, "the Green window");
eventually(function () {
    expectEqual(kvn.widgetProperty(W2, "positionPaste", "enabled"), "true", "Paste after Copy");
});
expectTrue(kvn.clickButton(W2, "Paste"), "Paste");
waitFor(function () {
    return JSON.stringify(input(green).positionMain) === JSON.stringify(input(host).positionMain);
}, "the same positionMain: " + JSON.stringify(input(green).positionMain));
kvn.patchInput(green, JSON.stringify({positionMain: {zoom: 1, panX: 0, panY: 0, rotate: 0, cropX1: 0}}));

// --- Layers: Add puts input 2 into slot 1, drawn where slot 1 sits.
kvn.patchInput(host, JSON.stringify({positionMain: {zoom: 1, panX: 0, panY: 0, rotate: 0, cropX1: 0}}));
var slots = [];
for (var i = 0; i < 10; ++i)
    slots.push({position: i === 0 ? {zoom: 0.5, panX: 0.5, panY: 0.5} : {}});
kvn.patchInput(host, JSON.stringify({layers: slots}));
expectTrue(kvn.selectTab(W, "Layers"), "the Layers tab");
kvn.sleep(300);
function clickNamed(title, name) {
    var r = rectOf(title, name);
    kvn.mouse(title, r.x + Math.floor(r.w / 2), r.y + Math.floor(r.h / 2), "click");
}
kvn.capturePopup("", 400, "2 Green");
clickNamed(W, "layersAdd");
waitFor(function () { return input(host).layers[0].input === green; }, "slot 1 takes Green");
expectOutput("Green in slot 1", [[240, 45, GREEN], [80, 135, RED], [80, 45, RED]]);

// --- "2x2" with Blue and White chosen in slots 2 and 3, a border on slot 2.
var withBorder = input(host).layers;
withBorder[1].border = {colour: "#FFFF00", thickness: 3, radius: 0};
kvn.patchInput(host, JSON.stringify({layers: withBorder}));
kvn.sleep(300);
expectTrue(kvn.pickCombo(W, 1, 2), "slot 2: Blue");
expectTrue(kvn.pickCombo(W, 2, 3), "slot 3: White");
waitFor(function () { var l = input(host).layers; return l[1].input === blue && l[2].input === white; },
        "the chosen inputs");
expectTrue(kvn.clickTip(W, "2x2"), "the 2x2 preset");
waitFor(function () { return input(host).layers[2].position.panY === -0.5; }, "the preset applied");
var applied = input(host).layers;
expectEqual([applied[0].input, applied[1].input, applied[2].input, applied[3].input].join(","),
            [green, blue, white, undefined].join(","), "the inputs stay");
expectEqual(applied[1].border.thickness, 3, "the border stays");
expectOutput("the 2x2 quadrants", [[80, 45, GREEN], [240, 45, BLUE], [80, 135, WHITE], [240, 135, RED]]);

// --- Edit on slot 3 hands it to the Position tab.
clickNamed(W, "layerEdit3");
waitFor(function () { return kvn.widgetTexts(W).indexOf("Layer 3: 4 White") >= 0; }, "the layer label");
var label = rectOf(W, "positionLayerLabel");
expectTrue(kvn.snapshotWindow(W, "edit.png"), "the Position tab on layer 3");
kvn.log("expect-text edit.png " + [label.x, label.y, label.w, label.h].join(",") + " Layer 3: 4 White");

// Types `path` and Return into the file window `title` once it is up.
function typePathInto(title, path) {
    whenWindow(title, "kvn.typeInto(" + JSON.stringify(title) + ', "", ' + JSON.stringify(path) + ', "return")',
               "kvn.clickButton(" + JSON.stringify(title) + ', "Cancel")');
}
// Answers the program's warning box ("Kavren") with OK once it is up.
function answerWarning() { whenWindow("Kavren", 'kvn.answerModal("OK", 0)'); }

// --- Export: the file by jq; a slot naming the host itself; an unwritable path warns.
var withSelf = input(host).layers;
withSelf[4].input = host;
kvn.patchInput(host, JSON.stringify({layers: withSelf}));
expectTrue(kvn.selectTab(W, "Layers"), "back to Layers");
kvn.sleep(300);
var file = work + "/host-layers.json";
typePathInto("Export Layers", file);
clickNamed(W, "layersExport");
waitFor(function () { return kvn.fileExists(file); }, "the layers file", 6000);
expectTrue(/^\{\n  "format": "Kavren-layers",\n  "layers": \[/.test(kvn.readFile(file)), "two-space indent, keys ascending");
kvn.log("expect-jq " + file + ' .format == "Kavren-layers" and (.layers | length) == 10 and .layers[0].inputTitle == "Green"' +
        ' and .layers[0].inputNumber == 2 and .layers[2].inputTitle == "White" and .layers[3].inputTitle == null' +
        ' and .layers[0].position.zoom == 0.5 and (.layers[0] | keys) == (.layers[0] | keys | sort)');
typePathInto("Export Layers", "/proc/kavren-layers.json");
answerWarning();
clickNamed(W, "layersExport");
kvn.sleep(300);

// --- The inputs removed and added again under new keys: Import finds them by title.
[green, blue, white].forEach(function (key) { expectEqual(kvn.exec("RemoveInput", key), "", "RemoveInput"); });
var white2 = colourInput("#FFFFFF", "White");
var blue2 = colourInput("#0000FF", "Blue");
var green2 = colourInput("#00FF00", "Green");
kvn.sleep(300);
function importFile(path, answer) {
    typePathInto("Import Layers", path);
    if (answer)
        answerWarning();
    clickNamed(W, "layersImport");
}
importFile(file);
waitFor(function () { return input(host).layers[0].input === green2; }, "slot 1 by title");
var imported = input(host).layers;
expectEqual([imported[1].input, imported[2].input, imported[4].input].join(","), [blue2, white2, undefined].join(","),
            "slots 2, 3 by title, slot 5 (the host itself) empty");
expectOutput("imported quadrants", [[80, 45, GREEN], [240, 45, BLUE], [80, 135, WHITE], [240, 135, RED]]);

// --- Twelve elements change ten slots; a malformed file changes nothing.
importFile(work + "/twelve.json");
waitFor(function () { return input(host).layers.every(function (l) { return l.input === white2; }); },
        "all ten slots White: " + JSON.stringify(input(host).layers.map(function (l) { return l.input; })));
expectEqual(input(host).layers.length, 10, "still ten slots");
expectEqual(input(host).layers[9].position.panX, 2, "a pan of 1e300 clamped");
var before = JSON.stringify(input(host).layers);
importFile(work + "/bad.json", true);
kvn.sleep(400);
expectEqual(JSON.stringify(input(host).layers), before, "the malformed file changed nothing");

// --- Every slot taken: Add says so and changes nothing.
kvn.capturePopup("", 400, "2 White");
clickNamed(W, "layersAdd");
waitFor(function () { return kvn.windows().indexOf("All 10 layers are in use") >= 0; }, "the toast: " + kvn.windows());
expectEqual(JSON.stringify(input(host).layers), before, "nothing added");
"input position ok";
