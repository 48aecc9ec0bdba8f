// Text recognition without any language data: the status says so, Text
// regions answer why they cannot be read, and Digits regions still read.
// env: TESSDATA_PREFIX=tessdata-none
function readFile(file, region) {
    return JSON.parse(kvn.exec("__ScoreOCRReadFile", "", file + "|" + JSON.stringify(region)));
}
var status = ocrStatus().textRecognition;
expectEqual(status.available, false, "no language");
expectEqual(status.languages, [], "the languages");
expectTrue(status.note.indexOf("tesseract-ocr-eng") >= 0, "the note names the package: " + status.note);
var text = readFile("latin.png", {x: 0, y: 0, w: 1, h: 1, kind: "Text"});
expectEqual(text.error, "No text recognition language on this system", "a Text region");
expectEqual(text.accepted, false, "not accepted");
expectEqual(readFile("clock_dark.png", {x: 0, y: 0, w: 1, h: 1, kind: "Digits", polarity: "Dark"}).text, "12:34",
            "digits read");
