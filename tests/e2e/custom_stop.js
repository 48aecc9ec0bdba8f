// Removing a custom input whose child ignores the quit line: RemoveInput
// returns at once and the frame clock keeps ticking while the child gets
// its grace and is killed; a new input with the same script runs at once.
// custom_stop.check.sh judges with ps that no child outlives the program.
kvn.updateSettings(JSON.stringify({display: {outputSize: "640x360"}, ext: {custom: {python: "/usr/bin/python3"}}}));
var script = kvn.readFile("work-folder.txt") + "/stubborn.py";
function custom(k) {
    return JSON.parse(kvn.route("custom")).filter(function (i) { return i.key === k; })[0];
}
function alive(pid) { return kvn.fileExists("/proc/" + pid + "/status") &&
                      !/State:\s+Z/.test(kvn.readFile("/proc/" + pid + "/status")); }

var first = kvn.addInput("Custom", JSON.stringify({params: {script: script}}));
waitFor(function () { return kvn.fileExists("hung.pid"); }, "the first child asleep in its frame", 20000);
var hung = Number(kvn.readFile("hung.pid"));
expectTrue(hung > 0 && alive(hung), "the sleeping child runs: " + hung);

kvn.frameGapsStart();
var started = Date.now();
expectEqual(kvn.exec("RemoveInput", first), "", "RemoveInput");
var took = Date.now() - started;
var second = kvn.addInput("Custom", JSON.stringify({params: {script: script}}));
kvn.log("RemoveInput took " + took + " ms; the child alive after it: " + alive(hung));
expectTrue(took < 200, "RemoveInput of a stubborn custom input took " + took + " ms");
waitFor(function () { return !alive(hung); }, "the stubborn child ended", 5000);
waitFor(function () { var c = custom(second); return c && c.state === "running" && kvn.fileExists("painting.pid"); },
        "the new input with the same script runs", 20000);
// Joined on the GUI thread, the quit line's grace alone held the clock
// 600 ms, and few ticks came while the child was stopped.
var gaps = kvn.frameGaps().split(",").map(Number);
kvn.log("frame gaps over the removal: " + kvn.frameGaps());
expectTrue(gaps[1] > 5 && gaps[0] < 450, "the frame clock over the removal: " + kvn.frameGaps());
"custom stop ok";
