// Scoreboard OCR running on a clip drawn by ffmpeg: a reader with a clock
// (Digits), the home score (Number) and a heading as the board check
// (Text, gate) is started by name; the state shows about five reads a
// second, the clock counting down and the home score turning to 3, which
// also reaches the data source "ocr-<id>" and the Scoreboard input, whose
// game clock runs with the read clock (Follow clock), and to a Title on
// the Output with two fields bound to the column "Home", one pushed from
// the data source and one pulling it (tesseract reads "3" and "HOME 3" off
// the saved Output). Freezing holds the
// values while the clip moves on, and the Scoreboard's clock stops as the
// picture's clock stands; stopping keeps the values. The route answers
// compact JSON. A second reader reads the Title's "3" and freezes on it.
function state() { return JSON.parse(kvn.exec("__ScoreOCRState")).readers[0]; }
function region(name) { return state().regions.filter(function (r) { return r.name === name; })[0]; }
function clockMs(text) {
    var parts = text.split(":");
    return parts.length === 2 ? (Number(parts[0]) * 60 + Number(parts[1])) * 1000 : -1;
}

var work = kvn.readFile("work-folder.txt");
var clip = kvn.addInput("Video", JSON.stringify({path: work + "/board.mp4"}));
waitFor(function () { return input(clip).duration > 7000; }, 5000, "the clip's duration: " + JSON.stringify(input(clip)));

var board = kvn.addInput("Scoreboard", "{}");
function scoreboard() { return JSON.parse(kvn.route("scoreboard", "/scoreboard/state")).state; }
waitFor(function () { return scoreboard().clock && scoreboard().clock.running === false; }, 5000, "the Scoreboard input");

// The Title on the Output: its Label field pulls the reader's column
// "Home"; its Home field is pushed once the data source is there.
var READER = "11111111-2222-4333-8444-555555555555";
var title = kvn.addInput("Title", JSON.stringify({path: "e2e-ocr-home"}));
expectEqual(input(title).gt.templateId, "e2e-ocr-home", "the title's template");
var fields = input(title).gt.fields;
fields.forEach(function (f) {
    if (f.name === "Label.Text")
        f.dataSource = {id: "ocr-" + READER, column: "Home", row: "Selected", format: "HOME {0}"};
});
kvn.patchInput(title, JSON.stringify({gt: {fields: fields}}));
expectEqual(kvn.exec("Cut", title), "", "the title to the Output");

var stored = JSON.parse(kvn.hook("scoreOcrReaders", JSON.stringify([{
    id: READER, name: "Court", input: clip, rate: 5, stableReads: 2,
    regions: [
        {id: "c", name: "Clock", kind: "Digits", x: 0.28, y: 0.08, w: 0.44, h: 0.26, field: "Clock"},
        {id: "h", name: "Home", kind: "Number", x: 0.05, y: 0.42, w: 0.17, h: 0.33, field: "Home Score"},
        {id: "b", name: "Board", kind: "Text", x: 0.25, y: 0.83, w: 0.5, h: 0.14, gate: true},
    ],
}])));
expectEqual(stored.length, 1, "the reader is stored");
function ocrSource() { return show().dataSources.filter(function (s) { return s.id === "ocr-" + READER; })[0]; }
waitFor(function () { return ocrSource() !== undefined; }, "the reader's data source");
var all = show().dataSources;
all.forEach(function (s) {
    if (s.id === "ocr-" + READER)
        s.options["bind|" + title + "|Home.Text"] = "Home";
});
kvn.updateState(JSON.stringify({dataSources: all}));
expectEqual(ocrSource().options["bind|" + title + "|Home.Text"], "Home", "the push binding");
expectEqual(state().running, false, "stored stopped");
expectEqual(kvn.exec("ScoreOCRStart", "", "nobody"), "Scoreboard OCR reader not found: nobody", "an unknown reader");
expectEqual(kvn.exec("Play", clip), "", "the clip plays");
expectEqual(kvn.exec("ScoreOCRStart", "", "COURT"), "", "start by name");
expectEqual(state().running, true, "running");

waitFor(function () { return region("Home").value === "3"; }, 20000, "the home score turns to 3: " + kvn.exec("__ScoreOCRState"));
var now = state();
expectTrue(now.boardShown, "the board check passes");
// About five; how many fewer depends on the machine's load (the speed is
// the benchmark's), so reading goes on and never beyond the rate.
expectTrue(now.readsPerSecond > 0 && now.readsPerSecond < 6, "reads going on, at most five a second: " + now.readsPerSecond);
expectEqual(region("Board").value, "SCOREBOARD", "the heading");
// A loaded machine may read the score before it has read the clock once.
waitFor(function () { return clockMs(region("Clock").value) > 0; }, 20000, "a read of the clock");
var first = clockMs(region("Clock").value);
expectTrue(first >= 270000 && first <= 300000, "the clock (30 s from 05:00): " + region("Clock").value);
// Two equal reads accept a value: on a busy machine a few seconds go by.
waitFor(function () { return clockMs(region("Clock").value) < first; }, 20000, "the clock counts down");

var sources = JSON.parse(kvn.state()).dataSources.filter(function (s) { return s.id === "ocr-" + now.id; });
expectEqual(sources.length, 1, "the data source");
expectEqual(sources[0].type, "ScoreboardOCR", "its type");
var table = sources[0].tables[0];
expectEqual(table.columns, ["Clock", "Home", "Board"], "its columns");
expectEqual(table.rows[0][1], "3", "the home score in the data source");
expectEqual(scoreboard().home.score, 3, "the home score on the Scoreboard");
// Saved once the Title's pictures of the value that reached the store are
// drawn: none new over 10 frames.
picturesSettled(title, "the Title with the read value");
expectTrue(kvn.saveOutput("title.png"), "the Output with the title");
kvn.log("expect-text title.png 160,240,1600,240 3");
kvn.log("expect-text title.png 160,640,1600,200 HOME3");
// The Scoreboard's clock against the picture's when it is read, by reads
// rather than by how long a loaded machine takes: the clock read before
// it came from an earlier picture, so the picture's clock was then below
// it (counting down), and once it changed twice more the clock read came
// from a later picture, below the picture's clock then.
var followed, above;
do {
    above = clockMs(region("Clock").value);
    followed = scoreboard().clock;
} while (clockMs(region("Clock").value) !== above);
expectTrue(followed.running, "the Scoreboard's clock runs with the read clock: " + JSON.stringify(followed));
var below = above, changes = 0;
waitFor(function () {
    var now = clockMs(region("Clock").value);
    if (now > 0 && now !== below) {
        below = now;
        ++changes;
    }
    return changes >= 2;
}, 20000, "two more reads of the clock");
kvn.log("scoreboard clock " + followed.ms + " between reads " + below + " and " + above);
expectTrue(followed.ms <= above + 250 && followed.ms >= below - 2500,
           "the Scoreboard's clock near the read one: " + followed.ms + " between " + below + " and " + above);

expectEqual(kvn.exec("ScoreOCRFreeze", "", "Court"), "", "freeze");
expectEqual(state().frozen, true, "frozen");
// A job that was out when the picture froze may still bring a later value,
// and a value stands after two equal reads: the clock has settled once it
// stood for three reads (a loaded machine reads slowly: each took lastMs).
waitFor(function () {
    var before = region("Clock").value;
    kvn.sleep(Math.max(600, 3 * (200 + state().lastMs)));
    return region("Clock").value === before;
}, 5000, "the clock settles on the frozen picture");
var held = region("Clock").value;
kvn.sleep(1500);
expectEqual(region("Clock").value, held, "the clock holds on the frozen picture");
waitFor(function () { return !scoreboard().clock.running; }, 3000, "the Scoreboard's clock stops as the picture's stands");
expectTrue(Math.abs(scoreboard().clock.ms - clockMs(held)) < 1100, "stopped at the read value: " + scoreboard().clock.ms);
expectEqual(kvn.exec("ScoreOCRFreezeOnOff"), "", "unfreeze");
expectEqual(state().frozen, false, "live again");
expectEqual(kvn.exec("ScoreOCRStop"), "", "stop all");
var stopped = state();
expectEqual(stopped.running, false, "stopped");
expectEqual(region("Home").value, "3", "values stay");

var route = kvn.route("scoreocr");
expectTrue(!/[\n\r]|": |, "/.test(route), "compact JSON: " + route);
expectEqual(Object.keys(JSON.parse(route)).join(","), "readers,textRecognition", "sorted keys");

// A reader of the Title, which the compositor draws: the render thread
// reads its picture back for each read.
var TITLED = "66666666-2222-4333-8444-555555555555";
kvn.hook("scoreOcrReaders", JSON.stringify([{
    id: TITLED, name: "Titled", input: title, rate: 5, stableReads: 2,
    regions: [{id: "s", name: "Score", kind: "Number", x: 0.083, y: 0.222, w: 0.833, h: 0.222}],
}]));
expectEqual(kvn.exec("ScoreOCRStart", "", "Titled"), "", "the title's reader");
waitFor(function () { return region("Score").value === "3"; }, 8000, "the title's 3: " + kvn.exec("__ScoreOCRState"));
// Its freeze takes the picture from the render thread too.
expectEqual(kvn.exec("ScoreOCRFreeze", "", "Titled"), "", "the title's reader frozen");
waitFor(function () { return state().frozen; }, 5000, "frozen on the title's picture");
expectEqual(kvn.exec("ScoreOCRStop"), "", "the title's reader stopped");
