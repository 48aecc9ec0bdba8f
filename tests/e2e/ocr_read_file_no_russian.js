// Text recognition with English language data only: the status says what
// is missing, Latin names still read, and a Russian region answers why not.
// env: TESSDATA_PREFIX=tessdata-eng
function readFile(file, region) {
    return JSON.parse(kvn.exec("__ScoreOCRReadFile", "", file + "|" + JSON.stringify(region)));
}
var status = ocrStatus().textRecognition;
expectEqual(status.available, true, "English is there");
expectEqual(status.russian, false, "Russian is not");
expectEqual(JSON.stringify(status.languages), "[\"en-US\"]", "the languages");
expectTrue(status.note.indexOf("tesseract-ocr-rus") >= 0, "the note names the package: " + status.note);
expectEqual(readFile("latin.png", {x: 0, y: 0, w: 1, h: 1, kind: "Text"}).text, "EAGLES", "Latin still reads");
var russian = readFile("cyrillic.png", {x: 0, y: 0, w: 1, h: 1, kind: "Text", language: "Russian"});
expectEqual(russian.error, "No Russian text recognition on this system", "a Russian region");
expectEqual(russian.accepted, false, "not accepted");
expectEqual(readFile("clock_light.png", {x: 0, y: 0, w: 1, h: 1, kind: "Digits"}).text, "12:34", "digits read");
