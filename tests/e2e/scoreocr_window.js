// The Scoreboard OCR window on a still "12:34" clock: the dialog makes the
// reader, the script picks the clip, freezes it and draws a region on the
// picture; the region reads 12:34 with the defaults of a first region, and
// a grab of the window shows its outline, label and digit cells (judged
// after the run: pixels, tesseract on the label,
// the dotted cell lines and the crop thumbnail in scoreocr_window.check.sh). Detect, Start and Delete
// act, a region drawn under "Home 1" is "Home 2". Then the shown reader is
// removed from outside; open and close cycles leave the watch counts as
// they were; the input menu item and the Tools entry open the one window.
var TITLE = "Scoreboard OCR";
function reader() { return JSON.parse(kvn.exec("__ScoreOCRState")).readers[0]; }
function stored() { return show().ext.scoreOcr.readers; }
function openWindows() { return kvn.windows().split("|").filter(function (t) { return t === TITLE; }).length; }
function windowOpen() { return openWindows() > 0; }
function rows() {
    var text = kvn.tableRows(TITLE);
    return text ? text.split("\n").map(function (row) {
        return row.replace(/^\*/, "").split("\u00A6").map(function (c) { return c.trim(); }).join(" | ");
    }) : [];
}
function viewers() { return JSON.parse(kvn.hook("scoreocr.viewers")); }

var work = kvn.readFile("work-folder.txt");
var clip = kvn.addInput("Video", JSON.stringify({path: work + "/clock.mp4"}));
waitFor(function () { return input(clip).duration > 20000; }, 5000, "the clip");

kvn.openDialog("scoreOcr");
waitFor(windowOpen, 3000, "the window");
expectEqual(stored().length, 1, "the dialog stores a reader");
expectEqual(stored()[0].name, "Scoreboard OCR", "its name");
expectEqual(rows(), [], "no regions yet");

// The input list: its first item chooses none, then the show's inputs.
var item = 1 + show().inputs.map(function (i) { return i.key; }).indexOf(clip);
expectTrue(kvn.pickCombo(TITLE, 0, item), "the clip picked");
waitFor(function () { return stored()[0].input === clip; }, 3000, "the reader reads the clip");
waitFor(function () {
    kvn.clickButton(TITLE, "Freeze");
    return reader().frozen;
}, 5000, "a frozen picture");

// The note of the recognition probe leaves the window once the probe is done
// (later on a busy machine), and the picture grows into its place: the
// picture is measured after that.
waitFor(function () { return !JSON.parse(kvn.exec("__ScoreOCRState")).textRecognition.probing; }, 30000, "the probe");
waitFor(function () { return kvn.widgetTexts(TITLE).indexOf("Looking for text recognition") < 0; }, 3000,
        "the probe's note gone");
// Draw the region over the clock, in window coordinates of the picture.
function pictureRect() {
    var view = rectOf(TITLE, "pictureView");
    var scale = Math.min((view.w - 8) / 640, (view.h - 8) / 360);
    return {x: view.x + (view.w - 640 * scale) / 2, y: view.y + (view.h - 360 * scale) / 2,
            w: 640 * scale, h: 360 * scale};
}
var picture = pictureRect();
function at(fx, fy) { return [Math.round(picture.x + fx * picture.w), Math.round(picture.y + fy * picture.h)]; }
var from = at(0.15, 0.3), to = at(0.85, 0.7);
kvn.drag(TITLE, from[0], from[1], to[0], to[1], 10);
waitFor(function () { return stored()[0].regions.length === 1; }, 3000, "the drawn region");
var region = stored()[0].regions[0];
var defaults = {name: "Region 1", kind: "Digits", channel: "Brightest", polarity: "Auto", invert: false, threshold: 0,
                digits: 0, skew: 0, joinGaps: -1, language: "Auto", field: "None", minConfidence: 0.5, gate: false};
Object.keys(defaults).forEach(function (key) { expectEqual(region[key], defaults[key], "the new region's " + key); });
expectTrue(Math.abs(region.x - 0.15) < 0.01 && Math.abs(region.w - 0.7) < 0.01, "its rectangle " + JSON.stringify(region));
waitFor(function () { return rows()[0] === "Region 1 | Digits |  | 12:34 | 100%"; }, 5000,
        "the region's row: " + JSON.stringify(rows()));
// The detail shows once the status tick has rendered it.
waitFor(function () { return kvn.widgetTexts(TITLE).indexOf("Read: <b>12:34</b>") >= 0; }, 3000, "the detail");

// Measured again: a later status line may have moved the picture (the
// region is kept in the picture's own proportions), as it may have during
// the drag: the outline is looked for where the region stands.
picture = pictureRect();
region = stored()[0].regions[0];
kvn.log("region " + [region.x, region.y, region.w, region.h].map(function (v) { return v.toFixed(4); }).join(","));
expectTrue(kvn.snapshotWindow(TITLE, "grab.png"), "the window grab");
var tl = at(region.x, region.y), br = at(region.x + region.w, region.y + region.h);
[[tl[0], tl[1]], [br[0], tl[1]], [tl[0], br[1]], [br[0], br[1]]].forEach(function (p) {
    kvn.log("expect-pixel grab.png " + p[0] + "," + p[1] + " #FFD000 40");
});
kvn.log("expect-text grab.png " + tl[0] + "," + (tl[1] - 22) + ",180,22 Region 1 12:34");
// The crop thumbnail: tesseract reads no seven-segment figures, so the
// check compares it with ffmpeg's own cut of the clip (SSIM), placed as
// the label centres a picture fitted into 216 x 106.
var crop = rectOf(TITLE, "cropLabel");
var cut = {x: Math.floor(640 * region.x), y: Math.floor(360 * region.y), w: Math.floor(640 * region.w),
           h: Math.floor(360 * region.h)};
var fitW = Math.floor(106 * cut.w / cut.h), fitH = 106;
if (fitW > 216) {
    fitW = 216;
    fitH = Math.floor(216 * cut.h / cut.w);
}
kvn.log("thumb-check grab.png " + (crop.x + Math.floor((crop.w - fitW) / 2)) + "," +
        (crop.y + Math.floor((crop.h - fitH) / 2)) + "," + fitW + "," + fitH + " " + [cut.x, cut.y, cut.w, cut.h].join(","));
// Above the figures the region's inside is the board's dark ground, but
// for the dotted cell lines.
kvn.log("cell-strip grab.png " + (tl[0] + 6) + "," + at(0, region.y + 0.02)[1] + "," + (br[0] - tl[0] - 12) + ",6");

// Detect finds the upright figures: a slant typed in goes back to about 0.
expectTrue(kvn.typeInto(TITLE, "0.0\u00B0", "12"), "a slant typed in");
waitFor(function () { return stored()[0].regions[0].skew === 12; }, 3000, "the slant stored");
expectTrue(kvn.clickButton(TITLE, "Detect"), "Detect");
waitFor(function () { return Math.abs(stored()[0].regions[0].skew) < 3; }, 5000,
        "the slant detected: " + stored()[0].regions[0].skew);

kvn.clickButton(TITLE, "Start");
waitFor(function () { return reader().running; }, 3000, "running");
waitFor(function () { return kvn.widgetTexts(TITLE).indexOf("Reading \u00B7") >= 0; }, 3000,
        "the status line: " + kvn.widgetTexts(TITLE));
// The Start button now reads Stop, and stops.
expectTrue(kvn.clickButton(TITLE, "Stop"), "the Stop button");
waitFor(function () { return !reader().running; }, 3000, "stopped");

// Delete with the picture focused removes the selected region.
kvn.mouse(TITLE, at(0.5, 0.5)[0], at(0.5, 0.5)[1], "click");
expectTrue(kvn.key(TITLE, "Delete"), "Delete pressed");
waitFor(function () { return stored()[0].regions.length === 0; }, 3000, "the region removed");
expectEqual(rows(), [], "no rows left");

// "Home 1" as the template of the next region.
kvn.drag(TITLE, at(0.05, 0.05)[0], at(0.05, 0.05)[1], at(0.3, 0.25)[0], at(0.3, 0.25)[1], 6);
waitFor(function () { return stored()[0].regions.length === 1; }, 3000, "a region again");
expectTrue(kvn.typeInto(TITLE, "Region 1", "Home 1"), "the rename");
waitFor(function () { return stored()[0].regions[0].name === "Home 1"; }, 3000, "Home 1");
expectTrue(windowOpen(), "Enter in the name field leaves the window open");
kvn.drag(TITLE, at(0.6, 0.05)[0], at(0.6, 0.05)[1], at(0.9, 0.25)[0], at(0.9, 0.25)[1], 6);
waitFor(function () { return stored()[0].regions.length === 2; }, 3000, "the second region");
expectEqual(stored()[0].regions[1].name, "Home 2", "named after the template");
// A name another region has, in another case: stored, with a toast.
expectTrue(kvn.typeInto(TITLE, "Home 2", "home 1"), "the duplicate rename");
waitFor(function () { return stored()[0].regions[1].name === "home 1"; }, 3000, "the duplicate stored");
waitFor(function () { return kvn.windows().indexOf("Another region is already named home 1") >= 0; }, 3000,
        "the toast: " + kvn.windows());

// The shown reader removed by another path: no reader, the group disabled.
var before = viewers();
kvn.hook("scoreOcrReaders", "[]");
waitFor(function () { return kvn.widgetTexts(TITLE).indexOf("Add a reader") >= 0; }, 3000, "Add a reader");
expectEqual(kvn.widgetProperty(TITLE, "regionBox", "enabled"), "false", "the Region group disabled");
kvn.closeWindows();
waitFor(function () { return !windowOpen(); }, 3000, "closed");

// Two readers of the clip, switched while open: every watch taken is given back.
kvn.hook("scoreOcrReaders", JSON.stringify([{id: "r1", name: "One", input: clip}, {id: "r2", name: "Two", input: clip}]));
before = viewers();
for (var i = 0; i < 20; i++) {
    kvn.openDialog("scoreOcr");
    waitFor(windowOpen, 3000, "open " + i);
    waitFor(function () { return kvn.widgetProperty(TITLE, "nameEdit", "text") === "One"; }, 3000, "the first reader " + i);
    if (i % 2) {
        kvn.inputMenu(clip, "Scoreboard OCR\u2026");
        waitFor(function () { return kvn.widgetProperty(TITLE, "nameEdit", "text") === "Two"; }, 3000, "switched " + i);
    }
    kvn.closeWindows();
    waitFor(function () { return !windowOpen(); }, 3000, "closed " + i);
}
waitFor(function () {
    var now = viewers();
    return Object.keys(now).every(function (id) { return (now[id] || 0) === (before[id] || 0); });
}, 3000, "the watch counts: " + JSON.stringify(viewers()) + " against " + JSON.stringify(before));

// The input menu item: the one window, on the clip's last reader.
expectEqual(kvn.inputMenu(clip, "Scoreboard OCR\u2026"), "Scoreboard OCR\u2026", "the input menu item");
waitFor(windowOpen, 3000, "the window from the input menu");
waitFor(function () { return kvn.widgetProperty(TITLE, "nameEdit", "text") === "Two"; }, 3000, "on the clip's reader");
kvn.capturePopup("", 400, TITLE);
kvn.openToolsMenu();
kvn.sleep(800);
expectEqual(openWindows(), 1, "one window");
expectEqual(stored().length, 2, "no reader added");

// The reader's input deleted while shown: the run time says so in the window.
expectEqual(kvn.exec("RemoveInput", clip), "", "the clip removed");
waitFor(function () { return kvn.widgetTexts(TITLE).indexOf("The input was removed: choose another one") >= 0; }, 5000,
        "the removed input: " + kvn.widgetTexts(TITLE));

// Remove Reader asks first; Yes removes the shown reader, the other stays.
kvn.answerModal("Yes", 600);
expectTrue(kvn.clickButton(TITLE, "Remove Reader"), "Remove Reader");
waitFor(function () { return stored().length === 1; }, 3000, "one reader left");
expectEqual(stored()[0].name, "One", "the other reader");
waitFor(function () { return kvn.widgetProperty(TITLE, "nameEdit", "text") === "One"; }, 3000, "shown");
"ok";
