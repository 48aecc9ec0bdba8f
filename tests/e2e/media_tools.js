// The Media Converter and Video Tools driven like an operator, their file
// dialogs answered by typing: two files converted to ProRes, a queue stopped
// during its second file, an MP4 indexed, a cut AVI repaired, an image
// sequence written, and the progress of a stream whose clock starts at 10 h.
// media_tools.check.sh judges the files with ffprobe and a byte scan.
function windowOpen(title) { return kvn.windows().split("|").indexOf(title) >= 0; }
// Answers the file dialog `title` that the next click opens with `text`.
function answerDialog(title, text) {
    kvn.when("kvn.windows().split('|').indexOf(" + JSON.stringify(title) + ") >= 0",
             "kvn.typeInto(" + JSON.stringify(title) + ", '', " + JSON.stringify(text) + ")",
             "kvn.log('no dialog ' + " + JSON.stringify(title) + ")", 8000);
}
function quoted(paths) { return paths.map(function (p) { return '"' + p + '"'; }).join(" "); }

var work = kvn.readFile("work-folder.txt");
var M = "Kavren Media Converter";
var V = "Kavren Video Tools";
function barText(row) { return kvn.widgetProperty(M, "progress-" + row, "text"); }

// --- The Media Converter: two files, HQ.
kvn.openDialog("mediaConverter");
waitFor(function () { return windowOpen(M); }, 3000, "the Media Converter");
answerDialog("Add Files", quoted([work + "/conv/cam1.mp4", work + "/conv/cam2.mp4"]));
expectTrue(kvn.click(M, "Add Files"), "Add Files");
waitFor(function () { return kvn.tableRows(M).split("\n").length === 2; }, 5000, "two queued rows");
waitFor(function () { return kvn.tableRows(M).split("h264, 320x180, 25.00 fps, aac 48000 Hz").length === 3; }, 10000,
        "the probes' texts: " + kvn.tableRows(M));
expectTrue(kvn.tableRows(M).indexOf("00:00:10") >= 0, "the durations: " + kvn.tableRows(M));
expectTrue(kvn.pickCombo(M, 0, 2), "the HQ quality");
expectTrue(kvn.click(M, "Begin Conversion"), "Begin Conversion");
waitFor(function () { return barText(0) === "Done" && barText(1) === "Done"; }, 60000, "both rows Done");
// The same file again keeps one row; Begin with every row Done starts nothing.
answerDialog("Add Files", quoted([work + "/conv/cam1.mp4"]));
expectTrue(kvn.click(M, "Add Files"), "Add Files again");
waitFor(function () { return !windowOpen("Add Files"); }, 8000, "the dialog answered");
expectEqual(kvn.tableRows(M).split("\n").length, 2, "rows after adding a queued path again");
expectTrue(kvn.click(M, "Begin Conversion"), "Begin with all Done");
expectTrue(kvn.click(M, "Begin Conversion"), "still idle: the button still begins");
expectEqual(barText(0) + "," + barText(1), "Done,Done", "the rows after Begin with all Done");
kvn.closeWindows();
waitFor(function () { return !windowOpen(M); }, 3000, "the Media Converter closes");

// --- Stop during file 2 of 3.
kvn.openDialog("mediaConverter");
waitFor(function () { return windowOpen(M); }, 3000, "the Media Converter again");
answerDialog("Add Files", quoted([work + "/stop/one.mp4", work + "/stop/two.mp4", work + "/stop/three.mp4"]));
expectTrue(kvn.click(M, "Add Files"), "Add Files, three");
waitFor(function () { return kvn.tableRows(M).split("\n").length === 3; }, 5000, "three queued rows");
expectTrue(kvn.click(M, "Begin Conversion"), "Begin Conversion, three");
waitFor(function () { return barText(0) === "Done" && /%$/.test(barText(1)); }, 60000, "file 2 converting");
expectTrue(kvn.click(M, "Stop Conversion"), "Stop Conversion");
waitFor(function () { return barText(1) === "Cancelled"; }, 20000, "file 2 cancelled");
expectEqual([barText(0), barText(1), barText(2)].join(","), "Done,Cancelled,", "the rows after Stop");
kvn.log("stop rows " + kvn.tableRows(M).replace(/\n/g, " / "));
kvn.closeWindows();
waitFor(function () { return !windowOpen(M); }, 3000, "the Media Converter closes again");

// --- Video Tools: index, repair, image sequence, each from its Browse.
kvn.openDialog("videoTools");
waitFor(function () { return windowOpen(V); }, 3000, "Video Tools");
function runTask(task, source, output) {
    expectTrue(kvn.pickCombo(V, 0, task), "task " + task);
    answerDialog("Source File", source);
    expectTrue(kvn.click(V, "Browse"), "the source's Browse");
    waitFor(function () { return kvn.widgetProperty(V, "output", "text") === output; }, 8000,
            "the proposed output " + output + " (" + kvn.widgetProperty(V, "output", "text") + ")");
    expectTrue(kvn.click(V, "Convert"), "Convert");
    waitFor(function () { return kvn.widgetProperty(V, "status", "text").indexOf("Completed: ") === 0; }, 60000,
            "task " + task + " completes: " + kvn.widgetProperty(V, "status", "text"));
    kvn.log("task " + task + " " + kvn.widgetProperty(V, "status", "text"));
}
runTask(0, work + "/tools/cam1.mp4", work + "/tools/cam1 - Indexed.mp4");
runTask(2, work + "/tools/cam1.avi", work + "/tools/cam1 - Repaired.avi");
runTask(1, work + "/tools/cam1.mp4", work + "/tools/cam1.png");
expectEqual(kvn.widgetProperty(V, "status", "text"), "Completed: " + work + "/tools/cam1_%05d.png", "the pattern");

// The 10 h stream: the worker's progress values, not 100 % at once.
runTask(0, work + "/tools/late.ts", work + "/tools/late - Indexed.mp4");
var values = JSON.parse(kvn.hook("tools.jobProgress"));
kvn.log("late progress " + values.length + " first " + values[0]);
expectTrue(values.length > 10 && values[0] < 0.1, "progress starts near 0: " + values.slice(0, 5));
expectTrue(values.some(function (v) { return v > 0.3 && v < 0.7; }), "a halfway value");

// The same file as source and output, through a relative name: refused.
expectTrue(kvn.typeInto(V, work + "/tools/late - Indexed.mp4", work + "/tools/../tools/late.ts", "none"), "output = source");
// Polled in the warning's own event loop: the click below is the next turn.
kvn.when("true", "kvn.answerModal('OK', 0)", "", 8000);
expectTrue(kvn.click(V, "Convert"), "Convert onto the source");
kvn.log("source check done");

// Quitting during a job: the worker is cancelled and waited for.
kvn.closeWindows();
kvn.openDialog("mediaConverter");
waitFor(function () { return windowOpen(M); }, 3000, "the Media Converter for the quit");
answerDialog("Add Files", quoted([work + "/stop/two.mp4"]));
expectTrue(kvn.click(M, "Add Files"), "Add Files, quit");
waitFor(function () { return kvn.tableRows(M).split("\n").length === 1; }, 5000, "one row");
expectTrue(kvn.click(M, "Begin Conversion"), "Begin Conversion, quit");
waitFor(function () { return /%$/.test(barText(0)); }, 20000, "converting before the quit");
kvn.requestQuit("");
"ok";
