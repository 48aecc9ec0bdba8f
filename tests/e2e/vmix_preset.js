// A vendor preset opened from the command line: the "[vmix]" line and the
// report window, the moved picture found and on air, the untouched save
// (the file plus our own show), the reopen from that show, the conversion
// through VmixOpenPresetNoCache, a Colour input of ours written from its
// default element, and the report as JSON. The check judges the files
// with cmp, xmllint and jq, the output pixels with ffmpeg.
// args: show.vmix
var work = kvn.readFile("work.txt");
var title = "vMix Preset Import";
function reportWindows() {
    return kvn.windows().split("|").filter(function (t) { return t === title; }).length;
}
waitFor(function () { return reportWindows() === 1; }, 10000, "the report window: " + kvn.windows());
expectTrue(kvn.widgetTexts(title).indexOf("1 media file(s) could not be found.") >= 0, "the headline: " + kvn.widgetTexts(title));
// Opened again by name: still one window.
kvn.openDialog("vmixImportReport");
kvn.openDialog("vmixImportReport");
waitFor(function () { return reportWindows() === 1; }, 5000, "one report window after two opens: " + kvn.windows());
expectTrue(kvn.widgetTexts(title).indexOf("C:\\media\\a.mp4") >= 0, "the missing file in the details");
var s = show();
expectEqual(s.inputs.length, 12, "twelve inputs");
expectEqual(s.inputs[0].source.path, work + "/pics-moved/moved.png", "the moved picture found");
expectEqual(s.active, s.inputs[0].key, "the moved picture on air");
expectOutput("the moved picture on air", [[100, 100, "#FF0000"], [960, 540, "#FF0000"]]);
expectEqual(kvn.exec("VmixWriteReport", "", work + "/report.json"), "", "the first import's report");

// Untouched: the vendor file plus our own show; reopened from that show.
expectEqual(kvn.exec("SavePreset", "", work + "/saved.vmix"), "", "saving untouched");
expectEqual(kvn.exec("OpenPreset", "", work + "/saved.vmix"), "", "reopening");
expectEqual(kvn.exec("VmixWriteReport", "", work + "/cached.json"), "", "the reopen's report");
expectEqual(kvn.exec("VmixOpenPresetNoCache", "", work + "/saved.vmix"), "", "opening converted");
expectEqual(kvn.exec("VmixWriteReport", "", work + "/converted.json"), "", "the conversion's report");
expectEqual(kvn.exec("OpenPreset", "", work + "/saved.vmix"), "", "an ordinary open again");
expectEqual(kvn.exec("VmixWriteReport", "", work + "/cached-again.json"), "", "its report");

// A Colour input of ours next to the vendor's ones.
kvn.addInput("Colour", '{"colour":"#00FF00"}');
waitFor(function () { return show().inputs.length === 13; }, 5000, "the added Colour input");
expectEqual(kvn.exec("SavePreset", "", work + "/added.vmix"), "", "saving with the added input");

// From the network only their own kinds of file.
expectTrue(kvn.exec("VmixWriteReport", "", work + "/work.txt").indexOf("only .json") >= 0, "no report over another file");
expectTrue(kvn.exec("VmixOpenPresetNoCache", "", work + "/work.txt").indexOf("only .vmix") >= 0, "no open of another file");
expectEqual(kvn.readFile("work.txt"), work, "the other file is untouched");
"ok";
