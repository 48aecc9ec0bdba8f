// The Colour Chart Match window on the real program, driven by its test
// hook: the chart is found in a skewed picture with a cast, the match is
// applied, switched off and on, written as a LUT effect, matched to another
// input that shows the chart under another light, and the window is grabbed
// and one handle dragged. The check judges the saved Outputs (ffmpeg pixels,
// CIEDE2000 in python3, ffmpeg lut3d with the written cube) and the grab.
var work = kvn.readFile("work-folder.txt");
while (show().inputs.length > 0)
    expectEqual(kvn.exec("RemoveInput", show().inputs[0].key), "", "RemoveInput");
kvn.updateSettings(JSON.stringify({display: {outputSize: "640x360"}}));
var cast = kvn.addInput("Image", JSON.stringify({path: work + "/cast.png"}));
expectEqual(kvn.exec("Cut", cast), "", "Cut to the chart");
waitFor(function () { return outputPixel(140, 100)[0] > 60 && outputPixel(5, 5)[0] < 30; }, "the chart on the Output", 10000);
function match(key, command) {
    var text = kvn.colourMatch(key, JSON.stringify(command));
    var reply = JSON.parse(text);
    expectTrue(reply.error === undefined, "a window for " + key + ": " + text);
    return reply;
}

// The first call opens, freezes, finds and matches.
var first = match(cast, {});
expectTrue(first.found, "the chart found (score " + first.findScore + ")");
expectTrue(first.meanBefore > 10, "mean dE2000 before " + first.meanBefore + " over 10");
expectTrue(first.meanAfter < 2, "mean dE2000 after " + first.meanAfter + " under 2");
expectEqual(first.measured.length, 24, "24 patches measured");
expectTrue(kvn.saveOutput("before.png"), "saveOutput before");
var before = outputPixel(140, 100);

// Apply into the colour correction: the compositor renders what the processor computed.
var applied = match(cast, {apply: "x", verify: true});
expectTrue(applied.applied, "applied");
expectTrue(applied.gpuCpuMaxDiff <= 0.01, "gpuCpuMaxDiff " + applied.gpuCpuMaxDiff + " within 0.01");
expectEqual(input(cast).colourCorrection.match.enabled, true, "the match stored and on");
// A few frames after the Output changed, so that the saved read-back is one of the new state's.
function framesDrawn(n) {
    kvn.renderGapsStart();
    waitForFrames(n, n + " frames drawn");
}
waitFor(function () { return outputPixel(140, 100).join() !== before.join(); }, "the corrected Output", 10000);
framesDrawn(3);
expectTrue(kvn.saveOutput("after.png"), "saveOutput after");
var after = outputPixel(140, 100);

expectEqual(kvn.exec("ColourMatchOff", cast), "", "ColourMatchOff");
waitFor(function () { return outputPixel(140, 100).join() === before.join(); }, "the Output as before", 10000);
framesDrawn(3);
expectTrue(kvn.saveOutput("off.png"), "saveOutput off");
expectEqual(kvn.exec("ColourMatchOn", cast), "", "ColourMatchOn");
waitFor(function () { return outputPixel(140, 100).join() === after.join(); }, "the corrected Output again", 10000);
framesDrawn(3);
expectTrue(kvn.saveOutput("on.png"), "saveOutput on");

// The same chart under another light, kept as a reference; the cast input matched to it.
var ref = kvn.addInput("Image", JSON.stringify({path: work + "/ref.png"}));
var refFound = match(ref, {});
expectTrue(refFound.found, "the chart found under the other light");
expectTrue(match(ref, {apply: "reference"}).applied, "kept as the reference");
expectEqual(input(ref).colourCorrection.match.patches.length, 72, "72 patch values kept");
var matched = match(cast, {target: ref, apply: "x", compareTo: ref, compareCorners: refFound.corners});
expectEqual(matched.target, ref, "matched to the reference input");
expectTrue(matched.targets.indexOf(ref) >= 0, "the reference offered in Match to");
expectTrue(matched.compareMean >= 0 && matched.compareMean < 3, "compareMean " + matched.compareMean + " under 3");

// As a LUT effect: one chart-match LUT, the Output as ffmpeg's lut3d of the picture.
var matchedToRef = outputPixel(140, 100);
var lut = match(cast, {target: "Chart", apply: "lut"});
expectTrue(lut.applied, "applied as a LUT effect");
function chartLuts() {
    return input(cast).effects.filter(function (e) { return e.type === "LUT"; });
}
expectEqual(chartLuts().length, 1, "one LUT effect");
var lutFile = chartLuts()[0].file;
expectTrue(kvn.fileExists(lutFile), "the LUT file " + lutFile + " exists");
expectEqual(input(cast).colourCorrection.match.enabled, false, "the correction itself left neutral");
kvn.log("lut-file " + lutFile);
// The correction goes neutral at once and the LUT file loads beside the
// GUI thread: the plain picture shows until it is in.
waitFor(function () {
    var now = outputPixel(140, 100).join();
    return now !== matchedToRef.join() && now !== before.join();
}, "the Output through the LUT", 10000);
expectTrue(kvn.saveOutput("lut.png"), "saveOutput lut");
expectTrue(match(cast, {apply: "lut"}).applied, "a second LUT apply");
expectEqual(chartLuts().length, 1, "still one LUT effect");
var secondFile = chartLuts()[0].file;
expectTrue(secondFile !== lutFile && kvn.fileExists(secondFile) && kvn.fileExists(lutFile),
           "a second file beside the first: " + secondFile);

// The window: handles, outlines and the grid in a grab, then a handle dragged.
var title = "Colour Chart Match";
var state = match(cast, {});
var viewRect = rectOf(title, "chartView");
var gridRect = rectOf(title, "patchGrid");
var summary = rectOf(title, "matchSummary");
// The picture keeps its 16:9 inside the view.
var pw = Math.min(viewRect.w, viewRect.h * 640 / 360), ph = pw * 360 / 640;
var px = viewRect.x + (viewRect.w - pw) / 2, py = viewRect.y + (viewRect.h - ph) / 2;
var handles = [0, 1, 2, 3].map(function (k) {
    return [px + pw * state.corners[2 * k], py + ph * state.corners[2 * k + 1]];
});
expectTrue(kvn.snapshotWindow(title, "window.png"), "snapshotWindow");
kvn.log("window-handles " + JSON.stringify(handles));
kvn.log("window-grid " + JSON.stringify(gridRect));
kvn.log("window-view " + JSON.stringify(viewRect));
kvn.log("expect-text window.png " + [summary.x, summary.y, 420, Math.max(summary.h, 24)].join(",") + " Mean");

expectTrue(kvn.click(title, "Snap handles"), "Snap handles off");
var from = handles[0].map(Math.round);
kvn.drag(title, from[0], from[1], from[0] + 30, from[1] + 20, 8);
var dragged = match(cast, {});
expectTrue(Math.abs(dragged.corners[0] - state.corners[0] - 30 / pw) < 0.004
           && Math.abs(dragged.corners[1] - state.corners[1] - 20 / ph) < 0.004,
           "handle 1 moved by the drag: " + JSON.stringify(dragged.corners.slice(0, 2)));
expectEqual(dragged.corners.slice(2), state.corners.slice(2), "the other handles stay");
"ok";
