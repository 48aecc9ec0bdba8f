// With English language data only, the Scoreboard OCR window shows the
// text recognition note in amber under its help. Names with markup show as
// typed, fractions out of all range and Detect without a picture do no harm.
// env: TESSDATA_PREFIX=tessdata-eng
var TITLE = "Scoreboard OCR";
var note = ocrStatus().textRecognition.note;
expectTrue(note.length > 0, "the status has a note");
kvn.hook("scoreOcrReaders", JSON.stringify([{id: "m", name: "<b>Court</b>", regions: [
    {id: "r", name: "<i>Clock</i>", x: 1e300, y: -1e300, w: 1e300, h: 1e300}]}]));
kvn.openDialog("scoreOcr");
waitFor(function () { return kvn.widgetProperty(TITLE, "ocrNoteLabel", "text") === note; }, 3000,
        "the note label: " + kvn.widgetProperty(TITLE, "ocrNoteLabel", "text"));
expectEqual(kvn.widgetProperty(TITLE, "ocrNoteLabel", "styleSheet"), "color:#FFB300;", "in amber");
expectTrue(kvn.snapshotWindow(TITLE, "note.png"), "the grab");
var texts = kvn.widgetTexts(TITLE);
expectTrue(texts.indexOf("Data Source: <b>Court</b>") >= 0, "the reader's name as typed: " + texts);
expectTrue(kvn.tableRows(TITLE).indexOf("<i>Clock</i>") >= 0, "the region's name as typed: " + kvn.tableRows(TITLE));
expectTrue(kvn.clickButton(TITLE, "Detect"), "Detect without a picture");
kvn.sleep(200);
expectEqual(JSON.parse(kvn.exec("__ScoreOCRState")).readers[0].regions.length, 1, "the region is still there");
expectEqual(show().ext.scoreOcr.readers[0].regions[0].skew, 0, "no slant found");
var r = rectOf(TITLE, "ocrNoteLabel");
kvn.log("expect-text note.png " + r.x + "," + r.y + "," + Math.min(r.w, 600) + "," + Math.min(r.h, 24) + " " +
        note.split(" ").slice(0, 3).join(" "));
"ok";
