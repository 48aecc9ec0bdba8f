// Every simple input kind on screen, judged from the decoded JPEGs that
// /snapshot.jpg serves: the input's own picture, the preview, and the
// programme after Cut or Fade, then after layer changes. The snapshots are
// 320x180 (a 1920x1080 programme); x,y below are in those pixels.
function run(name, input, value) {
    expectEqual(kvn.exec(name, input || "", value || ""), "", name + " " + (input || "") + " " + (value || ""));
}
// Saves what /snapshot.jpg?source=<source>&w=320 answers and names the
// pixels it must show: [[x, y, "#RRGGBB"], ...].
function judge(file, source, pixels) {
    // Ten frames drawn since the change, however long a busy machine takes.
    kvn.renderGapsStart();
    waitForFrames(10, "ten frames drawn for " + file);
    expectEqual(kvn.hook("snapshot", "320|" + file + "|" + source), "ok", "snapshot of " + source);
    pixels.forEach(function (p) { kvn.log("expect-pixel " + file + " " + p[0] + "," + p[1] + " " + p[2] + " 14"); });
}
function inputs() { return JSON.parse(kvn.state()).inputs; }

var work = kvn.readFile("work-folder.txt");
var placeholder = inputs()[0];
expectEqual(placeholder.type, "Blank", "the default show's first input");

var bars = [[61, 36, "#BFBFBF"], [226, 36, "#BF0000"], [160, 170, "#000000"]];
var kinds = [
    {name: "colour-filling-a-blank", add: function () { run("AddInput", "", "Colour|#FF0000"); }, number: 1,
     pixels: [[160, 90, "#FF0000"], [2, 2, "#FF0000"]]},
    {name: "colour-filling-the-second-blank", add: function () { run("AddInput", "", "Colour|#00FF00"); }, number: 2,
     pixels: [[160, 90, "#00FF00"]]},
    {name: "colour-appended", add: function () { run("AddInput", "", "Colour|#0000FF"); }, number: 3,
     pixels: [[160, 90, "#0000FF"], [317, 177, "#0000FF"]]},
    {name: "colour-bars", add: function () { kvn.addInput("ColourBars"); }, number: 4, pixels: bars},
    {name: "image", add: function () { run("AddInput", "", "Image|" + work + "/yellow.png"); }, number: 5,
     pixels: [[160, 90, "#FFFF00"], [3, 3, "#FFFF00"]]},
    {name: "virtual-set", add: function () { run("AddInput", "", "VirtualSet"); }, number: 6,
     pixels: [[5, 3, "#0B1F3A"], [246, 50, "#000000"]]},
    {name: "blank", add: function () { run("AddInput", "", "Blank"); }, number: 7,
     pixels: [[160, 90, "#000000"]]},
];

kinds.forEach(function (kind, i) {
    kind.add();
    var made = inputs()[kind.number - 1];
    expectEqual(made !== undefined, true, kind.name + ": input " + kind.number);
    judge(kind.name + "-input.jpg", String(kind.number), kind.pixels);
    run("PreviewInput", String(kind.number));
    judge(kind.name + "-preview.jpg", "preview", kind.pixels);
    if (i % 2 === 0)
        run("Cut");
    else
        expectEqual(kvn.execJson("Fade", '{"Duration":"300"}'), "", kind.name + ": Fade");
    // A fade switches the active input once its run ends.
    waitFor(function () { return JSON.parse(kvn.state()).active === made.key; }, kind.name + ": on air", 20000);
    judge(kind.name + "-programme.jpg", "output", kind.pixels);
});
// Filling the placeholder kept its key and number.
expectEqual(inputs()[0].key, placeholder.key, "the filled placeholder's key");
expectEqual(inputs()[0].type, "Colour", "the filled placeholder's type");
expectEqual(inputs().length, 7, "inputs");

// Layers of the programme input (blue): the red input full frame, then at
// half size in the middle, then off again.
run("PreviewInput", "3");
run("Cut");
run("SetLayer", "3", "1,1");
judge("layer-full.jpg", "output", [[160, 90, "#FF0000"], [10, 10, "#FF0000"]]);
run("SetLayer1Zoom", "3", "0.5");
judge("layer-half.jpg", "output", [[160, 90, "#FF0000"], [10, 10, "#0000FF"], [310, 170, "#0000FF"]]);
run("LayerOff", "3", "1");
judge("layer-off.jpg", "output", [[160, 90, "#0000FF"]]);
"inputs ok";
