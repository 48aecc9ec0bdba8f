// Region reading on picture files drawn by ffmpeg: "__ScoreOCRReadFile"
// answers the drawn texts for each kind (seven-segment faces both ways
// round, printed figures, Latin and Cyrillic names), writes the region's
// picture below the data folder's "ocr" folder only, reports bad input in
// its answer (a pipe named as the picture too), and the route "scoreocr"
// shows the text recognition engine.
function readFile(file, region, output) {
    var value = file + (region === undefined ? "" : "|" + JSON.stringify(region));
    if (output !== undefined)
        value += "|" + output;
    var answer = kvn.exec("__ScoreOCRReadFile", "", value);
    return JSON.parse(answer);
}
var whole = {x: 0, y: 0, w: 1, h: 1};
function region(kind, extra) {
    var r = {x: whole.x, y: whole.y, w: whole.w, h: whole.h, kind: kind};
    for (var k in extra || {})
        r[k] = extra[k];
    return r;
}

var cases = [
    ["clock_light.png", region("Digits"), "12:34"],
    ["clock_dark.png", region("Digits", {polarity: "Dark", invert: true}), "12:34"],
    ["clock_light.png", region("Digits", {digits: 2}), "34"],
    ["point.png", region("Digits"), "8.5"],
    ["minus.png", region("Digits"), "-5"],
    ["printed.png", region("Number"), "3"],
    ["latin.png", region("Text"), "EAGLES"],
    ["cyrillic.png", region("Text"), "СПАРТАК"],
];
cases.forEach(function (c) {
    var read = readFile(c[0], c[1]);
    expectEqual(read.text, c[2], c[0] + " " + JSON.stringify(c[1]) + ": " + JSON.stringify(read));
    expectEqual(read.error, "", c[0] + " error");
    expectEqual(read.accepted, true, c[0] + " accepted");
    expectEqual(Object.keys(read).join(","), "accepted,blank,confidence,error,light,text,threshold", "the keys");
});
expectEqual(readFile("latin.png", region("Text")).light, false, "dark letters on white");
expectEqual(readFile("cyrillic.png", region("Text")).light, true, "white letters on blue");

// The right half of the clock, saved as the reader saw it; ffprobe measures it.
var half = readFile("clock_light.png", {x: 0.5, y: 0, w: 0.5, h: 1, kind: "Digits", digits: 2}, "crops/right.png");
expectEqual(half.text, "34", "the right half");
kvn.log("expect-media data/ocr/crops/right.png stream:0:width=200");
kvn.log("expect-media data/ocr/crops/right.png stream:0:height=120");
readFile("latin.png", region("Text"), "latin.png");
kvn.log("expect-media data/ocr/latin.png.spaced.png stream:0:codec_name=png");

// Outputs outside the folder are refused before anything is read.
["/tmp/ocr-escape.png", "../escape.png", "crops/../../escape.png"].forEach(function (path) {
    var refused = readFile("clock_light.png", region("Digits"), path);
    expectTrue(refused.error.indexOf("\"ocr\" folder") >= 0, path + ": " + JSON.stringify(refused));
    expectEqual(refused.accepted, false, path + " accepted");
});

// Bad input answers in the document, never as a crash.
var missing = readFile("nothing-here.png");
expectEqual(missing.error, "No picture", "a missing file");
// A pipe named as the picture is no picture, and the clock runs on.
kvn.frameGapsStart();
expectEqual(readFile("pipe.png").error, "No picture", "a pipe");
waitFor(function () { return Number(kvn.frameGapsOwn().split(",")[1]) > 10; }, "ten ticks", 20000);
expectTrue(Number(kvn.frameGapsOwn().split(",")[0]) < 250, "the frame clock ran on: " + kvn.frameGapsOwn());
var defaults = readFile("clock_light.png", undefined);
expectEqual(defaults.error, "", "only a path: the default Digits region");
var unparsed = kvn.exec("__ScoreOCRReadFile", "", "clock_light.png|{not json");
expectEqual(JSON.parse(unparsed).error, "", "region JSON that does not parse: the defaults");
var nan = readFile("clock_light.png", {x: "NaN", w: 1e300, kind: "Digits"});
expectEqual(typeof nan.text, "string", "huge and mistyped fractions");

var status = ocrStatus();
expectEqual(status.textRecognition.engine, "Tesseract 5.3.0", "the engine");
expectEqual(status.textRecognition.available, true, "available");
expectEqual(status.textRecognition.russian, true, "russian");
expectEqual(status.textRecognition.note, "", "nothing missing");
expectEqual(status.readers.length, 0, "no readers");
kvn.log("ocr read file: done");
