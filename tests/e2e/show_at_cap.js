// A show at the cap on inputs (500) keeps the frame clock at 50 ticks a
// second, of the GUI thread's own time: the cap is chosen so (two cores,
// docs/limits.md). On processors other work takes more than a fifth of,
// a shortfall says nothing of the program: a skip, never a pass.
var work = kvn.readFile("work-folder.txt");
expectEqual(kvn.exec("OpenPreset", "", work + "/inputs500.vmix"), "", "a show of 500 inputs");
expectEqual(show().inputs.length, 500, "all 500");
kvn.sleep(1000);  // the show settles in
var cpus = allowedCpus(), before = cpuTicks(cpus, ""), started = Date.now();
kvn.frameGapsStart();
kvn.sleep(5000);  // the frame clock over a measured window
var after = cpuTicks(cpus, "");
var others = ((after.busy - before.busy) - (after.own - before.own)) / ((Date.now() - started) / 10 * cpus.length);
var own = kvn.frameGapsOwn().split(",").map(Number);
var rate = (own[1] - 1) / (own[3] / 1000);
kvn.log("500 inputs: frames " + kvn.frameGaps() + "; own " + kvn.frameGapsOwn() + ": " + rate.toFixed(1) +
        " a second; other work took " + (others * 100).toFixed(0) + " % of the " + cpus.length + " processors");
if (rate < 45 && others > 0.2) {
    "SKIP other work took " + (others * 100).toFixed(0) + " % of the processors: only " + rate.toFixed(1) +
        " ticks a second";
} else {
    expectTrue(rate >= 45, "the frame clock with 500 inputs: " + rate.toFixed(1) + " ticks a second");
    "show at cap ok";
}
