// The colour chart match on the real program: an Image input of a chart
// with a known cast, its fitted match loaded with "ColourCorrectionLoad",
// switched off with "ColourMatchOff". The check judges the saved Outputs
// against ffmpeg's lut3d with the written cube and against the chart's
// published reference (CIEDE2000 in python3).
var work = kvn.readFile("work-folder.txt");
while (show().inputs.length > 0)
    expectEqual(kvn.exec("RemoveInput", show().inputs[0].key), "", "RemoveInput");
kvn.updateSettings(JSON.stringify({display: {outputSize: "640x360"}}));
var chart = kvn.addInput("Image", JSON.stringify({path: work + "/cast.png"}));
expectEqual(kvn.exec("Cut", chart), "", "Cut to the chart");
// Patch 0 (dark skin through the cast) and the background.
waitFor(function () { return outputPixel(120, 90)[0] > 60 && outputPixel(5, 5)[0] < 30; }, "the chart on the Output", 10000);
expectTrue(kvn.saveOutput("before.png"), "saveOutput before");

expectEqual(kvn.exec("ColourMatchOn", chart), "The input has no colour chart match", "no match yet");
var before = outputPixel(120, 90);
expectEqual(kvn.exec("ColourCorrectionLoad", chart, work + "/match.json"), "", "ColourCorrectionLoad");
expectEqual(input(chart).colourCorrection.match.curves.length, 99, "the match record loaded");
// A few frames after the Output changed, so that the saved read-back is one of the new state's.
function framesDrawn(n) {
    kvn.renderGapsStart();
    waitForFrames(n, n + " frames drawn");
}
waitFor(function () { return outputPixel(120, 90).join() !== before.join(); }, "the corrected Output", 10000);
framesDrawn(3);
expectTrue(kvn.saveOutput("after.png"), "saveOutput after");

expectEqual(kvn.exec("ColourMatchOff", chart), "", "ColourMatchOff");
expectEqual(input(chart).colourCorrection.match.enabled, false, "the match off");
waitFor(function () { return outputPixel(120, 90).join() === before.join(); }, "the Output as before", 10000);
framesDrawn(3);
expectTrue(kvn.saveOutput("off.png"), "saveOutput off");
"ok";
