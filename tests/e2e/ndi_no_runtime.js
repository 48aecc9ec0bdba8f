// An NDI input without an NDI runtime anywhere: its picture and its error
// say where to get one (the judge reads the saved programme with tesseract).
kvn.updateSettings(JSON.stringify({display: {outputSize: "1920x1080"}}));
var text = "NDI Runtime not found. Install NDI Tools / NDI Runtime from https://ndi.video/tools/.";
var key = kvn.addInput("NDI", '{"deviceLabel":"CAM 1"}');
waitFor(function () { return input(key).error === text; }, 10000, "the input's error: " + input(key).error);
expectEqual(kvn.exec("Cut", key), "", "the input on air");
expectOutput("the NDI status picture", [[30, 1074, "#7B2FBE"], [30, 30, "#14181D"]]);
kvn.log("expect-text output1.png 0,405,1920,105 NDI");
kvn.log("expect-text output1.png 60,532,1800,90 " + text);
"no runtime ok";
