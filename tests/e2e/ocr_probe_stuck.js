// The text recognition engine is probed beside the GUI thread: with its
// language data stuck in a pipe, the status says it is still looking, the
// Scoreboard OCR window opens with that note, and the frame clock runs on.
// env: TESSDATA_PREFIX=tessdata-stuck
kvn.frameGapsStart();
var status = JSON.parse(kvn.route("scoreocr")).textRecognition;
expectEqual(status.probing, true, "still probing");
expectEqual(status.available, false, "nothing known yet");
kvn.openDialog("scoreOcr");
var TITLE = "Scoreboard OCR";
waitFor(function () { return kvn.widgetProperty(TITLE, "ocrNoteLabel", "text") === "Looking for text recognition\u2026"; },
        "the note while looking: " + kvn.widgetProperty(TITLE, "ocrNoteLabel", "text"), 10000);
waitFor(function () { return Number(kvn.frameGapsOwn().split(",")[1]) > 20; }, "twenty frames", 20000);
var gaps = kvn.frameGapsOwn();
expectTrue(Number(gaps.split(",")[0]) < 250, "the frame clock ran on: " + gaps + " (" + kvn.frameGapsList(50) + ")");
"ok";
