// Stills of each format the picture lists offer beside PNG and JPEG
// (stills.setup.sh): every one loads and shows its own colour on air,
// judged from the programme's decoded snapshot; a HEIC with a transparent
// half shows black there over the empty programme. A pipe named as a
// still is refused unopened, and its input goes at once.
function inputs() { return JSON.parse(kvn.state()).inputs; }
function near(text, want) {
    var got = text.split(",").map(Number);
    return got.every(function (v, i) { return Math.abs(v - want[i]) <= 12; });
}
function rgb(hex) { return [1, 3, 5].map(function (i) { return parseInt(hex.substr(i, 2), 16); }); }

var work = kvn.readFile("work-folder.txt");
[["orange.tiff", "#FF8000"], ["teal.webp", "#00C0C0"], ["violet.tga", "#8040C0"], ["indigo.heic", "#3040B0"],
 ["half.heic", "#C02040", "480,540", "#000000"]].forEach(function (still) {
    var at = still[2] || "960,540";
    var file = work + "/" + still[0];
    expectEqual(kvn.exec("AddInput", "", "Image|" + file), "", "AddInput " + still[0]);
    // It may fill one of the default show's blanks.
    var added = inputs().filter(function (i) { return i.source.path === file; })[0];
    // The loader reports the picture's size, or its error.
    for (var waited = 0; added.width !== 320 && !added.error; waited += 100) {
        if (waited > 15000)
            throw new Error(still[0] + " reported nothing");
        kvn.sleep(100);
        added = inputs().filter(function (i) { return i.key === added.key; })[0];
    }
    expectEqual(added.error, undefined, still[0] + " loads");
    expectEqual(kvn.exec("Cut", added.key), "", "Cut to " + still[0]);
    for (var shown = 0; !near(kvn.viewPixels("output", at), rgb(still[1])); shown += 100) {
        if (shown > 10000)
            throw new Error(still[0] + " is not on air: the output shows " + kvn.viewPixels("output", at));
        kvn.sleep(100);
    }
    var png = still[0].replace(".", "-") + ".png";
    expectEqual(kvn.hook("snapshotPng", png), "ok", "the snapshot of " + still[0]);
    kvn.log("expect-pixel " + png + " " + at + " " + still[1] + " 10");
    kvn.log("expect-pixel " + png + " 10,10 " + still[1] + " 10");
    if (still[3])
        kvn.log("expect-pixel " + png + " 1440,540 " + still[3] + " 10");
});
var pipe = kvn.addInput("Image", JSON.stringify({path: work + "/pipe.png"}));
waitFor(function () { return inputs().filter(function (i) { return i.key === pipe; })[0].error; }, 10000,
        "the pipe's error");
expectEqual(inputs().filter(function (i) { return i.key === pipe; })[0].error, "Unable to load image", "the pipe");
kvn.frameGapsStart();
waitFor(function () { return Number(kvn.frameGapsOwn().split(",")[1]) >= 3; }, 20000, "two ticks");
expectEqual(kvn.exec("RemoveInput", pipe), "", "the pipe's input goes");
var ticks = Number(kvn.frameGapsOwn().split(",")[1]);
waitFor(function () { return Number(kvn.frameGapsOwn().split(",")[1]) > ticks + 10; }, 20000, "ten ticks past it");
expectTrue(Number(kvn.frameGapsOwn().split(",")[0]) < 150, "the frame clock as it went: " + kvn.frameGapsOwn());
"ok";
