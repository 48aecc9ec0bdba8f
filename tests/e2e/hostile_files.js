// Files made to hurt, and the program goes on: each one past its reader's
// cap is refused with its path and the cap, a pipe as no file; a vendor
// preset with a 20 MB title opens with the title cut; twelve Blank inputs
// asking for a million frames of delay open within the budget; a LUT
// naming a 65536-point table is refused at its size line while the frame
// clock keeps 45 ticks a second and more; 100,000 macros posted to the web
// route are answered within a second. Memory stays within 200 MB of where
// it was, and hostile_files.check.sh judges /api's answer times, asked from
// outside throughout (hostile_files.peers.sh).
function rssMb() {
    return Number(/VmRSS:\s+(\d+)/.exec(kvn.readFile("/proc/self/status"))[1]) / 1024;
}
function logText() { return kvn.readFile("data/logs/kavren.log"); }
var work = kvn.readFile("work-folder.txt");
var peers = JSON.parse(kvn.readFile("test-peers.json"));
// The /api judge reads the GUI thread's scheduler statistics by this id.
kvn.writeFile("program-pid.txt", kvn.readFile("/proc/self/stat").split(" ")[0]);
kvn.updateSettings(JSON.stringify({web: {enabled: true, port: peers.http.port}}));
waitFor(function () { return kvn.fileExists("api-times.txt"); }, 10000, "the first /api answer");
var before = rssMb();
var most = before;
kvn.frameGapsStart();
var t0 = Date.now();
function stamp(what) { kvn.log("at " + ((Date.now() - t0) / 1000).toFixed(2) + " s: " + what); }
function measured() {
    most = Math.max(most, rssMb());
}

// Past the caps: refused unread, each error naming the file and the cap.
[
    ["OpenPreset", "over.vmix", "the file is larger than 64 MB"],
    ["OpenPreset", "over.kavr", "the file is larger than 256 MB"],
    ["OpenPreset", "pipe.vmix", "not a file"],
    ["VmixImportShortcuts", "over.vmix", "the file is larger than 64 MB"],
    ["VmixImportSettings", "over.config", "the file is larger than 16 MB"],
    ["ColourCorrectionLoad", "/dev/zero", "Unable to open the Colour Correction preset /dev/zero"],
].forEach(function (c) {
    var path = c[1].charAt(0) === "/" ? c[1] : work + "/" + c[1];
    var started = Date.now();
    var error = c[0] === "ColourCorrectionLoad" ? kvn.exec(c[0], "1", path) : kvn.exec(c[0], "", path);
    kvn.log(c[0] + " " + c[1] + ": " + error + " (" + (Date.now() - started) + " ms)");
    expectTrue(error.indexOf(c[2]) >= 0, c[0] + " " + c[1] + ": " + error);
    expectTrue(c[0] === "ColourCorrectionLoad" || error.indexOf("Unable to open " + path) === 0, "names the file: " + error);
    measured();
});

stamp("refusals done");
// A title of 20 MB, within the preset's cap: read beside the GUI thread,
// the name cut to 1 KB, so that no state document carries it.
expectEqual(kvn.exec("OpenPreset", "", work + "/title.vmix"), "", "the preset with a 20 MB title");
var title = show().inputs[0].title;
expectTrue(title.length <= 1024 && title.length > 1000, "the title cut to 1 KB: " + title.length);
measured();

stamp("title preset open");
// A million frames of delay on twelve Blank inputs: clamped to 60, and no
// picture kept for inputs without pictures.
expectEqual(kvn.exec("OpenPreset", "", work + "/delay.vmix"), "", "the frame-delay preset");
expectEqual(show().inputs.length, 12, "twelve inputs");
expectEqual(show().inputs[3].frameDelay, 60, "clamped to 60 frames");
kvn.sleep(1000);
measured();
kvn.log("memory with the delayed Blank inputs: " + rssMb().toFixed(0) + " MB, " + before.toFixed(0) + " MB before");

stamp("delay preset open");
kvn.log("GUI gaps so far: " + kvn.frameGapsList(100));
// A LUT that names a table wider than any texture: refused at its size
// line on a reader, the input drawn without it and the clock unhurt.
var colour = kvn.addInput("Colour", JSON.stringify({colour: "#2040C0"}));
kvn.patchInput(colour, JSON.stringify({effects: [{id: "lut", type: "LUT", strength: 1, file: work + "/wide.cube"}]}));
kvn.exec("CutDirect", colour);
kvn.frameGapsStart();
var started = Date.now();
waitFor(function () { return /wide\.cube" is not usable \(the table is wider than the largest GPU texture\)/.test(logText()); },
        10000, "the LUT's error");
kvn.sleep(2000);
var gaps = kvn.frameGaps().split(",").map(Number);
// Ticks a second of the GUI thread's own time: on a loaded machine the
// time it waited for a processor is the scheduler's, not the reader's.
var own = kvn.frameGapsOwn().split(",").map(Number);
var rate = (own[1] - 1) / (own[3] / 1000);
kvn.log("frames during the LUT: " + kvn.frameGaps() + "; own " + kvn.frameGapsOwn() + ": " + rate.toFixed(1) +
        " a second, " + (gaps[1] / ((Date.now() - started) / 1000)).toFixed(1) + " of the wall clock's");
expectTrue(rate >= 45, "the frame clock during the LUT: " + rate.toFixed(1) + " ticks a second");
expectOutput("drawn without the LUT", [[960, 540, "#2040C0"]]);
kvn.patchInput(colour, JSON.stringify({effects: [{id: "lut", type: "LUT", strength: 1, file: work + "/over.cube"}]}));
waitFor(function () { return /over\.cube" is not usable \(Unable to open .*over\.cube: the file is larger than 64 MB\)/.test(logText()); },
        10000, "the large LUT's error");
measured();

// 100,000 empty macros through the web route: answered within a second.
kvn.writeFile("post-macros", "now");
waitFor(function () { return kvn.fileExists("macros-answer.txt"); }, 15000, "the macros answer");
var answer = kvn.readFile("macros-answer.txt");
kvn.log("macros answer: " + answer);
var seconds = Number(answer.split(" ")[1]);
expectTrue(seconds < 1, "100,000 macros answered within a second: " + answer);
expectTrue(/^400 [0-9.]+ .*Too many macros/.test(answer), "refused as too many: " + answer);
measured();

var after = rssMb();
kvn.log("memory " + before.toFixed(0) + " MB before, " + most.toFixed(0) + " MB at most, " + after.toFixed(0) + " MB after");
expectTrue(most - before < 200, "memory grew from " + before.toFixed(0) + " to " + most.toFixed(0) + " MB");
// More /api answers: the judge wants 20 in all.
waitFor(function () { return kvn.readFile("api-times.txt").split("\n").length > 21; }, 20000, "20 /api answers");
"hostile files ok";
