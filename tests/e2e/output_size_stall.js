// A new output size does not wait for the frame being drawn: asked for
// while the render thread draws an 800 ms frame, the frame clock runs on,
// and the output's pictures then have the new size (judged by ffprobe and
// the decoded picture).
var red = kvn.addInput("Colour", JSON.stringify({colour: "#FF0000"}));
expectEqual(kvn.exec("Cut", red), "", "Cut to red");
waitFor(function () { return kvn.outputPixels("960,540") === "255,0,0"; }, 10000, "red on air");
kvn.frameGapsStart();
kvn.stallRender(800);
// Two ticks on, the render thread is inside the long frame.
waitFor(function () { return Number(kvn.frameGapsOwn().split(",")[1]) >= 3; }, "two ticks", 20000);
kvn.updateSettings(JSON.stringify({display: {outputSize: "640x360"}}));
waitFor(function () { return Number(kvn.frameGapsOwn().split(",")[1]) > 40; }, "the frames past the long one", 20000);
var gaps = kvn.frameGapsOwn();
expectTrue(Number(gaps.split(",")[0]) < 250,
           "the frame clock ran on through a new size in a long frame: " + gaps + " (" + kvn.frameGapsList(50) + ")");
expectTrue(kvn.saveOutput("small.png"), "saved small.png");
kvn.log("expect-media small.png stream:0:width=640");
kvn.log("expect-media small.png stream:0:height=360");
kvn.log("expect-pixel small.png 320,180 #FF0000 16");
"output size stall ok";
