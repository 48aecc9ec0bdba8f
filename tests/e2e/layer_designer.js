// The Layer Designer on the real program: input 1, a black Colour, carries
// two layers, red and blue Colour inputs at half size. The card menu's item
// and the named dialog open the designer; drags on its canvas move, snap,
// crop and slide the red layer, Undo and Redo walk the history, X typed
// moves it, Lock holds the blue layer (and is saved with the preset), and
// removing the input closes the window. Judged from outside: the Output's
// and the window's pixels in saved PNGs, jq on the saved preset.
function input(key) {
    return show().inputs.filter(function (i) { return i.key === key; })[0] || null;
}
function countWindows(title) {
    return kvn.windows().split("|").filter(function (t) { return t === title; }).length;
}

var OW = 640, OH = 360;
kvn.updateSettings(JSON.stringify({display: {outputSize: OW + "x" + OH}}));
while (show().inputs.length > 0)
    expectEqual(kvn.exec("RemoveInput", show().inputs[0].key), "", "RemoveInput");
var host = kvn.addInput("Colour", '{"colour":"#000000"}');
var red = kvn.addInput("Colour", '{"colour":"#FF0000"}');
var blue = kvn.addInput("Colour", '{"colour":"#0000FF"}');
kvn.patchInput(host, JSON.stringify({
    title: "Host",
    layers: [{input: red, position: {zoom: 0.5, panX: -0.45, panY: 0.45}},
             {input: blue, position: {zoom: 0.5, panX: 0.5, panY: -0.5}}]
}));
expectEqual(kvn.exec("Cut", host), "", "Cut to the host");
expectEqual(kvn.exec("PreviewInput", host), "", "the host on Preview");

// The Output's colour at output points, as the program reads it back.
function outputIs(points) {
    var got = kvn.outputPixels(points.map(function (p) { return p[0] + "," + p[1]; }).join(";")).split(";");
    return points.every(function (p, i) {
        var c = got[i].split(",").map(Number);
        var want = [1, 3, 5].map(function (at) { return parseInt(p[2].substr(at, 2), 16); });
        return want.every(function (v, k) { return Math.abs(c[k] - v) <= 40; });
    });
}
var saved = 0;
// Waits until the Output shows the points, saves it and names them for the judge.
function expectOutput(what, points) {
    waitFor(function () { return outputIs(points); }, what + ": " + kvn.outputPixels(
        points.map(function (p) { return p[0] + "," + p[1]; }).join(";")), 10000);
    var file = "output" + (++saved) + ".png";
    expectTrue(kvn.saveOutput(file), "saveOutput " + file);
    points.forEach(function (p) {
        kvn.log("expect-pixel " + file + " " + p[0] + "," + p[1] + " " + p[2] + " 40");
    });
}
var RED = "#FF0000", BLACK = "#000000", BLUE = "#0000FF";
// Red spans x 16..336, y 9..189 at the start.
expectOutput("the first state", [[20, 90, RED], [330, 90, RED], [10, 90, BLACK], [342, 90, BLACK]]);

// --- Opening: the card menu, a second call, the named dialog.
var W = "Layer Designer - Host";
expectEqual(kvn.inputMenu(host, "Layer Designer"), "Layer Designer…", "the card menu's item");
waitFor(function () { return countWindows(W) === 1; }, "the designer in " + kvn.windows());
kvn.inputMenu(host, "Layer Designer");
kvn.sleep(100);
expectEqual(countWindows(W), 1, "a second call raises the window");
expectTrue(kvn.click(W, "Close"), "Close");
waitFor(function () { return countWindows(W) === 0; }, "the designer closed");
kvn.openDialog("layerDesigner");
waitFor(function () { return countWindows(W) === 1; }, "the dialog opens the Preview input's designer");
kvn.sleep(300);

// Canvas geometry: the frame is the largest 16:9 rectangle in the canvas.
var canvas = rectOf(W, "layerCanvas");
var fw = canvas.w, fh = fw * 9 / 16;
if (fh > canvas.h) {
    fh = canvas.h;
    fw = fh * 16 / 9;
}
var fx = canvas.x + (canvas.w - fw) / 2, fy = canvas.y + (canvas.h - fh) / 2;
function cx(x) { return Math.round(fx + fw * x / OW); }
function cy(y) { return Math.round(fy + fh * y / OH); }

// --- A drag by a quarter of the canvas frame moves red by a quarter of the frame.
kvn.drag(W, cx(176), cy(99), cx(176 + OW / 4), cy(99), 8);
expectOutput("a quarter to the right", [[180, 90, RED], [490, 90, RED], [170, 90, BLACK], [502, 90, BLACK]]);

// --- Near the left edge it snaps to x 0; held, a green guide lies on the frame's edge.
var from = {x: cx(336), y: cy(99)};
kvn.mouse(W, from.x, from.y, "press");
for (var step = 1; step <= 6; ++step)
    kvn.mouse(W, from.x - Math.round(step * (cx(176 + 3) - cx(0)) / 6), from.y, "move");
// Saved once the window paints the guide.
eventually(function () {
    var got = kvn.windowPixels(W, Math.floor(fx) + "," + cy(300)).split(",").map(Number);
    expectTrue(nearHex(got, "2EE06A", 40), "the green guide while held: " + got);
});
expectTrue(kvn.snapshotWindow(W, "held.png"), "the window while held");
kvn.log("expect-pixel held.png " + Math.floor(fx) + "," + cy(300) + " #2EE06A 40");
kvn.mouse(W, from.x - Math.round((cx(176 + 3) - cx(0))), from.y, "release");
expectOutput("snapped to the left edge", [[0, 90, RED], [1, 150, RED], [316, 90, RED], [324, 90, BLACK]]);
var snapped = input(host).layers[0].position;
expectTrue(Math.abs(snapped.panX - (-0.5)) < 1e-9, "the layer's left edge at exactly 0: panX " + snapped.panX);

// --- Crop mode: the top right corner dragged to the middle trims the right half.
expectTrue(kvn.pickCombo(W, 0, 1), "Crop mode");
// Red spans y 9..189: its top right corner is at (320, 9).
kvn.drag(W, cx(320), cy(9), cx(160), cy(9), 8);
expectOutput("the right half cropped", [[150, 90, RED], [170, 90, BLACK], [300, 90, BLACK]]);
var crop = input(host).layers[0];
expectTrue(crop.cropping, "cropping on");

// Alt + drag slides the picture inside the crop: the crop window stays.
var before = crop.position;
kvn.mouse(W, cx(80), cy(90), "press", "alt");
for (var s = 1; s <= 4; ++s)
    kvn.mouse(W, cx(80 - 10 * s), cy(90), "move", "alt");
kvn.mouse(W, cx(40), cy(90), "release", "alt");
var slid = input(host).layers[0].position;
expectTrue(slid.cropX1 > before.cropX1 + 0.05, "the picture slid under the crop: cropX1 " + slid.cropX1);
expectTrue(Math.abs((slid.cropX2 - slid.cropX1) - (before.cropX2 - before.cropX1)) < 1e-9, "the crop's width kept");
expectOutput("the crop window still", [[150, 90, RED], [4, 90, RED], [170, 90, BLACK]]);

// --- Undo back to the first state, Redo forward again.
// Four edits: two drags, a crop and a slide.
for (var u = 0; u < 4; ++u)
    expectTrue(kvn.clickButton(W, "Undo"), "Undo " + (u + 1));
var first = input(host).layers[0];
expectTrue(Math.abs(first.position.panX + 0.45) < 1e-9 && !first.cropping, "the first state: " + JSON.stringify(first));
kvn.clickButton(W, "Undo");
expectEqual(JSON.stringify(input(host).layers[0]), JSON.stringify(first), "nothing further to undo");
expectOutput("undone to the first state", [[20, 90, RED], [330, 90, RED], [10, 90, BLACK], [342, 90, BLACK]]);
for (var r = 0; r < 4; ++r)
    expectTrue(kvn.clickButton(W, "Redo"), "Redo " + (r + 1));
expectOutput("redone", [[150, 90, RED], [4, 90, RED], [170, 90, BLACK]]);

// --- X typed 100 moves the layer's shown part to output x 100.
expectTrue(kvn.pickCombo(W, 0, 0), "Move mode");
expectTrue(kvn.typeInto(W, "0 px", "100"), "typing X");
expectEqual(countWindows(W), 1, "Enter in X leaves the window open");
expectOutput("X 100", [[104, 90, RED], [96, 90, BLACK], [255, 90, RED], [265, 90, BLACK]]);

// --- Lock on the blue layer: a drag moves nothing; saved and read again.
kvn.mouse(W, cx(480), cy(270), "click");
expectTrue(kvn.clickButton(W, "Lock"), "Lock");
expectEqual(kvn.widgetProperty(W, "designerLock", "on"), "true", "Lock shows on");
var blueBefore = JSON.stringify(input(host).layers[1]);
kvn.drag(W, cx(480), cy(270), cx(300), cy(200), 8);
expectEqual(JSON.stringify(input(host).layers[1]), blueBefore, "the locked layer stays");
expectOutput("blue where it was", [[330, 270, BLUE], [630, 350, BLUE], [310, 270, BLACK]]);
expectEqual(kvn.exec("SavePreset", "", "locks.kavr"), "", "SavePreset");
kvn.log("expect-jq locks.kavr .state.ext.layerLocks[\"" + host + "\"]==[1]");
expectTrue(kvn.click(W, "Close"), "Close");
waitFor(function () { return countWindows(W) === 0; }, "closed");
kvn.inputMenu(host, "Layer Designer");
waitFor(function () { return countWindows(W) === 1; }, "opened again");
kvn.sleep(200);
kvn.mouse(W, cx(480), cy(270), "click");
expectEqual(kvn.widgetProperty(W, "designerLock", "on"), "true", "Lock on after reopening");

// --- Removing the input closes its designer.
expectEqual(kvn.exec("RemoveInput", host), "", "RemoveInput");
waitFor(function () { return countWindows(W) === 0; }, "the designer closes with its input");
"layer designer ok";
