// GT title packages read beside the window's thread (made by
// gt_package_reads.setup.sh): one whose document holds a 15 MB comment is
// added within 3 s of the program's processor time, its text layer the
// input's field (and an input made at once from such a package, as the
// window and presets make theirs, gets its fields once it is read); one
// of 65,000 entries listing 4,096 pictures is added with
// no gap of the frame clock's own over 0.5 s, the two pictures its document
// names drawn; one of 99,000 text layers is refused with the reason at a
// small peak of memory. Meanwhile /api/kavren, asked every 100 ms from
// outside, answers every time within 0.5 s, and data/gt ends with one
// folder of the two pictures and no empty one (gt_package_reads.check.sh).
var work = kvn.readFile("work-folder.txt");
startApiJudge();
function answers() { return kvn.readFile("api-times.txt").split("\n").filter(function (l) { return l; }).length; }
function cpuSeconds() {  // user and system time of the whole program
    var fields = kvn.readFile("/proc/self/stat").split(") ")[1].split(" ");
    return (Number(fields[11]) + Number(fields[12])) / 100;
}
function memoryMb(key) {
    return Number(new RegExp(key + ":\\s+(\\d+)").exec(kvn.readFile("/proc/self/status"))[1]) / 1024;
}
function titled(name) { return show().inputs.filter(function (i) { return i.title === name; })[0]; }
function field(inputState, name) {
    var found = inputState.gt.fields.filter(function (f) { return f.name === name; })[0];
    return found ? found.value : undefined;
}
function logText() { return kvn.readFile("data/logs/kavren.log"); }

var from = answers() + 1;
waitFor(function () { return answers() >= from + 5; }, "/api/kavren answering before the reads", 10000);

var cpu = cpuSeconds(), started = Date.now();
expectEqual(kvn.exec("AddInput", "", "Title|" + work + "/comment.gtzip"), "", "the package of the comment added");
var spent = cpuSeconds() - cpu;
kvn.log("comment.gtzip: added in " + (Date.now() - started) + " ms, " + spent.toFixed(2) + " s of processor time");
expectEqual(field(titled("comment"), "Name.Text"), "Hello", "its text layer, a field once AddInput answered");
expectTrue(spent < 3, "read within 3 s of processor time: " + spent.toFixed(2));
// An input the window (or a preset) makes at once gets its fields once the read is in.
var made = kvn.addInput("Title", JSON.stringify({path: work + "/again.gtzip"}));
waitFor(function () { return field(input(made), "Name.Text") === "Hello"; }, "the fields of an input made at once", 10000);
expectEqual(input(made).title, "again", "named after its template once it is in");

kvn.frameGapsStart();
expectEqual(kvn.exec("AddInput", "", "Title|" + work + "/entries.gtzip"), "", "the package of 65,000 entries added");
waitFor(function () { return Number(kvn.frameGapsOwn().split(",")[1]) > 20; }, "ticks after the read", 10000);
var gaps = kvn.frameGapsOwn().split(",");
kvn.log("entries.gtzip: frame gaps " + gaps.join(","));
expectTrue(Number(gaps[0]) < 500 && Number(gaps[4]) < 500,
           "no gap of the frame clock's own, nor a run of the GUI thread, of 0.5 s: " + gaps.join(","));
var pictures = titled("entries");
var first = field(pictures, "First.Source"), last = field(pictures, "Last.Source");
expectTrue(kvn.fileExists(first) && kvn.fileExists(last), "both named pictures extracted: " + first + ", " + last);
expectEqual(first.replace(/\/[^/]*$/, ""), last.replace(/\/[^/]*$/, ""), "in one folder");
kvn.exec("CutDirect", "", pictures.key);
expectOutput("the two pictures drawn", [[200, 200, "#C80000"], [1100, 200, "#0000C8"]]);
kvn.writeFile("read-window.txt", from + " " + answers() + "\n");

kvn.hook("resetPeakMemory", "");
var before = memoryMb("VmRSS"), refused = "GT title " + work + "/layers.gtzip : The title has more than 1000 layers";
expectEqual(kvn.exec("AddInput", "", "Title|" + work + "/layers.gtzip"), "", "the package of 99,000 layers");
waitFor(function () { return logText().indexOf(refused) >= 0; }, "the layers refused in the log", 10000);
var peak = memoryMb("VmHWM") - before;
kvn.log("layers.gtzip: peak " + peak.toFixed(1) + " MB over the program");
expectTrue(peak < 100, "refused at a peak of " + peak.toFixed(1) + " MB, at most 100");
"ok";
