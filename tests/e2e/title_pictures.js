// A title's pictures within what titles hold (512 MB), read beside the GUI
// thread (title_pictures.setup.sh makes them): with the Title Editor open
// on the Images page, a picture of 8000x8000 (244 MB decoded) given to
// layer A shows on air while the GUI thread's frame clock is never held
// 0.4 s; B's fits beside it, C's is refused with the reason in the log
// and holds nothing; A given another picture lets the first go, so that
// it fits; a compressed SVG inflating to 256 MB is refused; the peak
// stays within 700 MB over the program, and RemoveInput gives it all
// back (within 100 MB of where it began). The kernel's figures from /proc.
// time-limit: 240
var work = kvn.readFile("work-folder.txt");
function memoryMb(key) {
    return Number(new RegExp(key + ":\\s+(\\d+)").exec(kvn.readFile("/proc/self/status"))[1]) / 1024;
}
function logText() { return kvn.readFile("data/logs/kavren.log"); }
function setImage(layer, file) {
    expectEqual(kvn.execJson("SetImage", JSON.stringify({Input: key, SelectedName: layer + ".Source",
                                                         Value: work + "/" + file})), "", layer + " given " + file);
}
// The colour layer `layer` shows on air (its middle).
var middles = {A: "320,540", B: "960,540", C: "1600,540"};
function onAir(layer) { return kvn.viewPixels("output", middles[layer]).split(",").map(Number); }
function shows(layer, hex) {
    waitFor(function () { return nearHex(onAir(layer), hex, 24); }, layer + " showing #" + hex + " on air", 30000);
}

kvn.sleep(500);
var start = memoryMb("VmRSS");
kvn.hook("resetPeakMemory", "");
var key = kvn.addInput("Title", JSON.stringify({path: "e2e-pictures"}));
waitFor(function () { return input(key).gt && input(key).gt.fields.length === 3; }, "the title's three picture fields");
expectEqual(kvn.exec("PreviewInput", key), "", "the title to Preview");
kvn.openDialog("titleEditor");
var E = "Title Editor: Pictures";
waitFor(function () { return kvn.windows().split("|").indexOf(E) >= 0; }, "the editor: " + kvn.windows());
expectEqual(kvn.exec("Cut", key), "", "the title on air");
expectTrue(kvn.click(E, "Images"), "the Images page");
kvn.sleep(300);

// A's picture, asked for by the editor's preview and the title's drawing
// at once; the frame clock's gaps counted while the script only sleeps
// (it runs on the GUI thread too).
kvn.frameGapsStart();
kvn.sleep(200);
setImage("A", "red.png");
kvn.sleep(3000);
var frames = Number(kvn.frameGapsOwn().split(",")[1]);
waitFor(function () { return Number(kvn.frameGapsOwn().split(",")[1]) >= frames + 5; }, "more frames", 60000);
var gaps = kvn.frameGapsOwn().split(",").map(Number);
kvn.log("the GUI thread's longest frame gap while A's picture was read: " + gaps[0] + " ms of its own, over " +
        gaps[1] + " frames");
expectTrue(gaps[0] < 400, "the frame clock held " + gaps[0] + " ms, less than 400");
shows("A", "FF0000");
waitFor(function () { return kvn.widgetTexts(E).indexOf("Unable to load image") < 0; }, "the editor's preview");

setImage("B", "green.png");
shows("B", "00FF00");
setImage("C", "blue.png");
var refusal = "Title picture " + work + "/blue.png: it takes 244 MB decoded beside the 488 MB the titles' " +
              "pictures hold; they hold at most 512 MB";
waitFor(function () { return logText().indexOf(refusal) >= 0; }, "C's refusal in the log", 30000);
expectTrue(!nearHex(onAir("C"), "0000FF", 24), "C shows nothing: " + onAir("C"));

// A's first picture goes with its field's value, so that its next fits.
setImage("A", "amber.png");
shows("A", "FFBF00");
shows("B", "00FF00");
setImage("C", "bomb.svgz");
waitFor(function () { return logText().indexOf("Title picture " + work + "/bomb.svgz: the SVG inflates past 16 MB") >= 0; },
        "the compressed SVG's refusal in the log", 30000);
var peak = memoryMb("VmHWM") - start;
kvn.log("a peak of " + peak.toFixed(0) + " MB over " + start.toFixed(0) + " MB");
expectTrue(peak <= 700, "a peak of " + peak.toFixed(0) + " MB, at most 700");

kvn.closeWindows();
expectEqual(kvn.exec("RemoveInput", key), "", "the title goes");
var given = waitFor(function () { return memoryMb("VmRSS") - start <= 100; },
                    "memory within 100 MB of where it began after RemoveInput", 20000);
kvn.log("after RemoveInput: " + memoryMb("VmRSS").toFixed(0) + " MB within " + given + " ms, " + start.toFixed(0) +
        " MB before the title");
"ok";
