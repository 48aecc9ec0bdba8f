// Multi-Box layouts on the real program: four Colour inputs red, green,
// blue and white. LayoutCreate, LayoutNext / LayoutPrevious, the animated
// swaps and SetLayerAnimated, the functions' refusals, and the Multi-Box
// Layouts window (Arrange and Create, the Gap saved for the machine).
// Judged by the Output's pixels at the box centres (ffmpeg on saveOutput
// PNGs) and jq on settings.json.
var OW = 320, OH = 180;
kvn.updateSettings(JSON.stringify({display: {outputSize: OW + "x" + OH}}));
while (show().inputs.length > 0)
    expectEqual(kvn.exec("RemoveInput", show().inputs[0].key), "", "RemoveInput");
function colourInput(colour, title) {
    var key = kvn.addInput("Colour", JSON.stringify({colour: colour}));
    kvn.patchInput(key, JSON.stringify({title: title}));
    return key;
}
var red = colourInput("#FF0000", "Red");
var green = colourInput("#00FF00", "Green");
var blue = colourInput("#0000FF", "Blue");
var white = colourInput("#FFFFFF", "White");
var RED = "#FF0000", GREEN = "#00FF00", BLUE = "#0000FF", WHITE = "#FFFFFF", FILL = "#202830";

function newest() {
    var inputs = show().inputs;
    return inputs[inputs.length - 1];
}
function call(name, params) {
    return kvn.execJson(name, JSON.stringify(params));
}

// --- LayoutCreate: the four inputs in the quadrants, the input's own colour in the gaps.
expectEqual(kvn.exec("LayoutCreate", "", "Grid 2x2|1,2,3,4"), "", "LayoutCreate");
var grid = newest();
expectEqual(grid.title, "Grid 2x2", "the new input's title");
expectEqual(kvn.exec("Cut", grid.key), "", "Cut to the grid");
var QUADRANTS = [[84, 49, RED], [236, 49, GREEN], [84, 131, BLUE], [236, 131, WHITE], [160, 90, FILL], [3, 3, FILL]];
expectOutput("the 2x2 grid", QUADRANTS);

// --- LayoutNext cycles the three-box layouts; LayoutPrevious goes back.
expectEqual(kvn.exec("LayoutCreate", "", "Split 3|Red,Green,Blue"), "", "LayoutCreate Split 3");
var three = newest().key;
expectEqual(kvn.exec("Cut", three), "", "Cut to the three");
// Read back at once, a layered input made in this turn showed without its
// layers for as long as the reads went on (reported); a frame's pause first.
kvn.renderGapsStart();
waitForFrames(2, "frames of the three");
expectOutput("Split 3", [[55, 90, RED], [160, 90, GREEN], [265, 90, BLUE], [160, 4, FILL]]);
var cycle = [
    ["Double PiP", [[160, 60, RED], [50, 147, GREEN], [270, 147, BLUE]]],
    ["1 + 2", [[108, 90, RED], [260, 61, GREEN], [260, 119, BLUE], [108, 20, FILL]]],
    ["Presentation", [[118, 90, RED], [270, 52, GREEN], [270, 101, BLUE], [270, 150, FILL]]],
    ["Split 3", [[55, 90, RED], [160, 90, GREEN], [265, 90, BLUE]]],
];
cycle.forEach(function (step) {
    expectEqual(call("LayoutNext", {Input: three, Duration: "0"}), "", "LayoutNext to " + step[0]);
    expectOutput(step[0], step[1]);
});
expectEqual(call("LayoutPrevious", {Input: three, Duration: "0"}), "", "LayoutPrevious");
expectOutput("back to Presentation", cycle[2][1]);

// --- LayoutSwap with a duration: both seen on their way, then swapped.
expectEqual(kvn.exec("Cut", grid.key), "", "Cut to the grid again");
expectOutput("the grid again", QUADRANTS);
function panX(layer) {
    return input(grid.key).layers[layer].position.panX;
}
var start0 = panX(0), start1 = panX(1);
expectEqual(call("LayoutSwap", {Input: grid.key, Value: "1,2", Duration: "600"}), "", "LayoutSwap");
// Both layers are seen on their way, once the swap's ticks move them.
eventually(function () {
    var mid0 = panX(0), mid1 = panX(1);
    expectTrue(mid0 > start0 + 0.01 && mid0 < start1 - 0.01, "layer 1 on its way: " + mid0);
    expectTrue(mid1 < start1 - 0.01 && mid1 > start0 + 0.01, "layer 2 on its way: " + mid1);
});
waitFor(function () { return Math.abs(panX(0) - start1) < 1e-9 && Math.abs(panX(1) - start0) < 1e-9; },
        "swapped: " + panX(0) + ", " + panX(1), 20000);
expectOutput("red and green swapped", [[84, 49, GREEN], [236, 49, RED], [84, 131, BLUE], [236, 131, WHITE]]);

// SwapLayerAnimated swaps them back in 300 ms; SetLayerAnimated brings White into layer 1.
expectEqual(call("SwapLayerAnimated", {Input: grid.key, Value: "1,2,300"}), "", "SwapLayerAnimated");
expectOutput("swapped back", QUADRANTS);
expectEqual(call("SetLayerAnimated", {Input: grid.key, Value: "1,White,300"}), "", "SetLayerAnimated");
waitFor(function () { return input(grid.key).layers[0].input === white; }, "layer 1 shows White");
expectEqual(input(grid.key).layers[3].input, red, "layer 4 takes layer 1's input");
expectOutput("White and Red traded places", [[84, 49, WHITE], [236, 49, GREEN], [84, 131, BLUE], [236, 131, RED]]);

// --- Refusals: nothing starts, nothing is recorded.
var refusals = [
    ["LayoutApply", {Input: grid.key, Value: "Grid 9x9"}, "Unknown layout: Grid 9x9"],
    ["LayoutApply", {Input: grid.key, Value: "Full", Duration: "inf"}, "Invalid duration: inf"],
    ["LayoutApply", {Input: grid.key, Value: "Full", Duration: "nan"}, "Invalid duration: nan"],
    ["LayoutApply", {Input: grid.key, Value: "Full", Duration: "750ms"}, "Invalid duration: 750ms"],
    ["LayoutApply", {Input: "3", Value: "Full"}, "Input not found"],
    ["LayoutSwap", {Input: grid.key, Value: "1,99999999999"}, "Invalid layer numbers"],
    ["LayoutSwap", {Input: grid.key, Value: "0,1"}, "Invalid layer numbers"],
    ["LayoutSwap", {Input: grid.key, Value: "a"}, "Value must be two layer numbers, e.g. 1,2"],
    ["SetLayerAnimated", {Input: grid.key, Value: "11,Red"}, "Invalid layer number"],
    ["LayoutCreate", {Value: "Grid 2x2|1,99"}, "Input not found: 99"],
];
var count = show().inputs.length;
refusals.forEach(function (r) { expectEqual(call(r[0], r[1]), r[2], r[0] + " " + JSON.stringify(r[1])); });
expectEqual(show().inputs.length, count, "no input created");
expectOutput("nothing moved", [[84, 49, WHITE], [236, 49, GREEN], [84, 131, BLUE], [236, 131, RED]]);
var eleven = [];
for (var e = 0; e < 11; ++e)
    eleven.push({input: [green, blue, white][e % 3]});
kvn.patchInput(red, JSON.stringify({layers: eleven}));
expectEqual(call("LayoutNext", {Input: red}), "No layout has room for all layers", "eleven layer inputs");
kvn.patchInput(red, JSON.stringify({layers: []}));

// --- The window: "Interview" arranging the three's layers at once, then a created input.
kvn.openDialog("layouts");
var W = "Multi-Box Layouts";
waitFor(function () { return kvn.windows().split("|").indexOf(W) >= 0; }, "the window in " + kvn.windows());
kvn.sleep(300);
expectTrue(kvn.setFocusTo(W, "lyList"), "the layout list");
expectTrue(kvn.key(W, "End"), "to the last layout");
expectEqual(kvn.widgetRects(W, "QComboBox").split(";").length, 4, "Box 1, Box 2, Scaling and the target");
expectTrue(kvn.click(W, "Arrange layers of input"), "Arrange mode");
// The visible combos: Box 1, Box 2, Scaling, the target.
expectTrue(kvn.pickCombo(W, 3, 5), "the three as the target");
kvn.sleep(200);
expectTrue(kvn.pickCombo(W, 0, 3), "Box 1: Blue");
expectTrue(kvn.pickCombo(W, 1, 1), "Box 2: Red");
kvn.typeInto(W, "600 ms", "0", "");
expectTrue(kvn.clickButton(W, "Apply"), "Apply");
expectEqual(kvn.exec("Cut", three), "", "Cut to the three");
// Interview: (0.04, 0.2319, 0.4362, 0.4362) and (0.5238, 0.3319, ...).
expectOutput("Interview", [[82, 81, BLUE], [237, 99, RED], [160, 20, FILL]]);

kvn.typeInto(W, "1.2 %", "4", "return");
kvn.sleep(200);
expectTrue(kvn.click(W, "Create a new input"), "Create mode");
expectTrue(kvn.clickButton(W, "Apply"), "Apply in Create mode");
waitFor(function () { return kvn.windows().indexOf("Created input \"Interview\"") >= 0; }, "the toast: " + kvn.windows());
expectEqual(newest().title, "Interview", "the created input");
waitFor(function () {
    var s = JSON.parse(kvn.readFile("data/settings.json"));
    return s.ext && s.ext.layouts && Math.abs(s.ext.layouts.gap - 0.04) < 1e-9;
}, "the gap saved");
kvn.log("expect-jq data/settings.json (.ext.layouts.gap - 0.04 | fabs) < 1e-9 and .ext.layouts.fill == true");
"workspace layouts ok";
