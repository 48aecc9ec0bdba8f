// Files whose values hold documents past what a show takes (made by
// nested_caps.setup.sh): each open is refused with the cap's number and
// the input it was reached in, at a peak of memory within 4 times its
// file over the show that was open, the frame clock never held up by it,
// and the show and last.kavr stay as they were; a show past a cap is saved
// in no format, the caller told why. nested_caps.check.sh
// judges /api's answers meanwhile (within 100 ms of the program's own
// time), starts the program again on that last.kavr and ends one with
// SIGTERM while it reads a large preset.
// time-limit: 300
var work = kvn.readFile("work-folder.txt");
startApiJudge();
function answers() { return kvn.readFile("api-times.txt").split("\n").filter(function (l) { return l; }).length; }
function memory(key) {  // MB
    return Number(new RegExp(key + ":\\s+(\\d+)").exec(kvn.readFile("/proc/self/status"))[1]) / 1024;
}
function fileMb(name) {
    return Number(kvn.readFile("sizes.txt").split("\n").filter(function (l) {
        return l.split(" ")[1] === name; })[0].split(" ")[0]) / 1048576;
}
function titles() { return show().inputs.map(function (i) { return i.title; }).join(","); }

// The show to keep: opened, and in last.kavr.
expectEqual(kvn.exec("OpenPreset", "", work + "/good.kavr"), "", "the good show");
waitFor(function () {
    return kvn.fileExists("data/last.kavr") && kvn.readFile("data/last.kavr").indexOf("Good 3") >= 0;
}, "last.kavr holds the good show", 10000);
var last = kvn.readFile("data/last.kavr");

var elements = "the file holds more than 1000000 XML elements";
var cases = [
    ["OpenPreset", "triggers.vmix", 'input 1 "Blank 1" holds 11800 triggers; an input holds at most 1000'],
    ["OpenPreset", "triggers.kavr", "input 1 holds more than 1000 triggers; an input holds at most 1000"],
    ["OpenPreset", "positions.vmix", elements + ' (reached in input 2 "Blank 2")', 200],
    ["OpenPreset", "overlay.vmix", elements, 200],
    ["OpenPreset", "playlists.vmix", elements, 200],
    ["VmixImportSettings", "nested.config", elements, 200],
];
var from = answers() + 1;
cases.forEach(function (c) {
    var path = work + "/" + c[1];
    kvn.hook("resetPeakMemory", "");
    var before = memory("VmRSS");
    kvn.frameGapsStart();
    var error = kvn.exec(c[0], "", path);
    var peak = memory("VmHWM") - before, size = fileMb(c[1]);
    var own = kvn.frameGapsOwn().split(",").map(Number);
    kvn.log(c[1] + ": " + error + "; peak " + peak.toFixed(0) + " MB over the show for a file of " + size.toFixed(1) +
            " MB (" + (peak / size).toFixed(2) + " times); frame clock " + kvn.frameGapsOwn() + " (largest own gap, ticks, …)");
    expectEqual(error, "Unable to open " + path + ": " + c[2], c[1]);
    // 4 times the file, and the elements of nested documents it parses
    // up to the cap (docs/limits.md).
    var most = 4 * size + (c[3] || 0);
    expectTrue(peak <= most, c[1] + ": a peak of " + peak.toFixed(0) + " MB, at most " + most.toFixed(0));
    expectTrue(own[0] < 100, c[1] + ": no gap of the frame clock's own over 100 ms: " + own[0]);
    expectEqual(titles(), "Good 1,Good 2,Good 3", c[1] + ": the show as it was");
});
// After the refusals too.
var marked = answers();
waitFor(function () { return answers() >= marked + 5; }, "/api answers after the refusals", 10000);
kvn.writeFile("open-window.txt", from + " " + answers() + "\n");
expectEqual(kvn.readFile("data/last.kavr"), last, "last.kavr as the good show left it");

// A show past a cap is saved by no format: the caller's answer names the
// cap and the input, and no file is made. The show then goes back within
// the caps.
var first = show().inputs[0];
var trigger = {trigger: "OnTransitionIn", function: "Cut", input: "", value: "", delay: 0, duration: 0, mix: 0,
               enabled: true};
var many = [];
for (var t = 0; t < 1001; ++t)
    many.push(trigger);
kvn.patchInput(first.key, JSON.stringify({triggers: many}));
["past.kavr", "past.vmix", "past.kavrz"].forEach(function (file) {
    var path = work + "/" + file;
    expectEqual(kvn.exec("SavePreset", "", path), "Unable to save " + path + ': input 1 "Good 1" holds 1001 triggers; ' +
                "an input holds at most 1000: the show is not written, as it could not be opened again", file);
    expectEqual(kvn.fileExists(path), false, file + ": no file");
});
kvn.patchInput(first.key, JSON.stringify({triggers: []}));
expectEqual(kvn.exec("SavePreset", "", work + "/within.kavr"), "", "within the caps again");
"nested caps ok";
