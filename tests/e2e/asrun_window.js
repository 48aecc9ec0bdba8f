// The As-Run Log window and the YouTube Chapters dialog: every Insight
// dialog opens one window (a second open raises it), "● REC" in the status
// while recording and the "Marker" filter's rows (read by tesseract in a
// grab), an export answered through the file dialog toasts "Saved …",
// and Copy fills the clipboard.
function titled(part) {
    return kvn.windows().split("|").filter(function (t) { return t.indexOf(part) === 0; });
}
var W = "As-Run Log (";

kvn.updateSettings(JSON.stringify({ext: {asrun: {exportFolder: "exports"}}}));
while (show().inputs.length > 0)
    kvn.exec("RemoveInput", show().inputs[0].key);
var red = kvn.addInput("Colour", '{"colour":"#FF0000"}');
kvn.patchInput(red, '{"title":"Red Cam"}');
expectEqual(kvn.exec("Cut", red), "", "Cut");
waitFor(function () {
    return JSON.parse(kvn.route("asrun")).some(function (e) { return e.kind === "Program" && e.title === "Red Cam"; });
}, "the cut in the log", 20000);
expectEqual(kvn.exec("AddMarker", "", "intro"), "", "first marker");
expectEqual(kvn.exec("AddMarker", "", "outro"), "", "second marker");

var tools = JSON.parse(kvn.dialogs()).tools;
["As-Run Log", "Screen Time Report", "YouTube Chapters", "Add Marker"].forEach(function (entry) {
    expectTrue(tools.indexOf(entry) >= 0, "the Tools entry " + entry + ": " + tools);
});

// --- One window per entry; a second open raises it ---
kvn.openDialog("asRunLog");
waitFor(function () { return titled(W).length === 1; }, 5000, "the As-Run Log window: " + kvn.windows());
kvn.openDialog("asrun");
kvn.openDialog("screenTime");
eventually(function () {
    expectEqual(kvn.widgetProperty(W, "asrunTabs", "currentIndex"), "1", "Screen Time opened its tab");
});
expectEqual(titled(W).length, 1, "still one As-Run Log window");
// No recording yet: the whole session, with the start-up input (removed since, listed as logged) and Red Cam.
eventually(function () {
    var shares = kvn.tableRows(W).split("\n");
    expectTrue(shares.some(function (row) { return row.indexOf("1  Red Cam \u00A6 ") === 0; }),
               "the screen-time rows: " + shares);
});
kvn.openDialog("asRunLog");
eventually(function () { expectEqual(kvn.widgetProperty(W, "asrunTabs", "currentIndex"), "0", "the Log tab again"); });
kvn.openDialog("youtubeChapters");
eventually(function () { expectEqual(titled("YouTube Chapters").length, 1, "the chapters dialog: " + kvn.windows()); });
kvn.openDialog("youtubeChapters");
kvn.sleep(300);
expectEqual(titled("YouTube Chapters").length, 1, "one chapters dialog: " + kvn.windows());
expectTrue(kvn.click("YouTube Chapters", "Copy"), "the chapters' Copy");
expectTrue(kvn.clipboard().indexOf("|00:00 ") > 0, "the chapters on the clipboard: " + kvn.clipboard());
expectTrue(kvn.click("YouTube Chapters", "Close"), "close the chapters");

// --- Recording: the status shows REC; the Marker filter lists the markers ---
expectEqual(kvn.hook("setOutputsStatus", JSON.stringify({recording: true, recordingStart: 0})), "ok", "recording");
kvn.activate(W);
expectTrue(kvn.pickCombo(W, 0, 8), "the Marker filter");
eventually(function () {
    expectTrue(kvn.widgetProperty(W, "asrunStatus", "text").indexOf("● REC") >= 0, "the REC status");
});
expectTrue(kvn.snapshotWindow(W, "window.png"), "the window's picture");
var status = kvn.widgetRect(W, "asrunStatus").split(" ")[0].split(",").map(Number);
kvn.log("expect-text window.png " + [status[0] - 4, status[1] - 2, status[2] + 8, status[3] + 4].join(",") + " REC");
var table = kvn.widgetRect(W, "asrunTable").split(" ")[0].split(",").map(Number);
kvn.log("expect-text window.png " + [table[0] + 380, table[1] + 22, 400, 20].join(",") + " intro");
kvn.log("expect-text window.png " + [table[0] + 380, table[1] + 42, 400, 20].join(",") + " outro");

// --- Copy: the selected row on the clipboard ---
// The second row (of the two markers) lies under a header of about 24 px.
kvn.mouse(W, table[0] + 200, table[1] + 54, "click");
kvn.capturePopup("", 400, "Copy Selected Rows");
expectTrue(kvn.click(W, "Export ▾"), "the Export menu");
eventually(function () {
    var copied = kvn.clipboard();
    expectTrue(copied.indexOf("\tMarker\t3 Red Cam\touto") < 0 && copied.indexOf("Marker\t") > 0 &&
               copied.indexOf("outro") > 0 && copied.split("\n").length === 2, "the copied row: " + JSON.stringify(copied));
});

// --- Export through the file dialog: "Saved …" ---
kvn.capturePopup("", 400, "Log (CSV)");
kvn.answerModal("Save", 1500);
expectTrue(kvn.click(W, "Export ▾"), "the Export menu again");
waitFor(function () { return kvn.windows().indexOf("Saved ") >= 0; }, 5000, "the Saved toast: " + kvn.windows());
var saved = kvn.windows().split("|").filter(function (t) { return t.indexOf("Saved ") === 0; })[0].substring(6);
expectTrue(kvn.readFile(saved).indexOf("Date,Time,Timecode,Event,") === 0, "the saved CSV " + saved);
"ok";
