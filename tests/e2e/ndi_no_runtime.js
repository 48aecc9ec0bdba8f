// An NDI input without an NDI runtime anywhere: its picture and its error
// say where to get one (the judge reads the saved programme with tesseract).
// The NDI functions: NDISelectSourceByIndex waits 1.5 s for a first list
// with the frame clock running, then finds no source; NDICommand has no
// receiver to send through; NDISelectSourceByName still stores the name.
// NDI senders wanted without a runtime: the reason is told once, nothing is made.
kvn.updateSettings(JSON.stringify({display: {outputSize: "1920x1080", frameRate: "PAL 25p"}}));
var text = "NDI Runtime not found. Install NDI Tools / NDI Runtime from https://ndi.video/tools/.";
var key = kvn.addInput("NDI", '{"deviceLabel":"CAM 1"}');
waitFor(function () { return input(key).error === text; }, 10000, "the input's error: " + input(key).error);
expectEqual(kvn.exec("Cut", key), "", "the input on air");
expectOutput("the NDI status picture", [[30, 1074, "#7B2FBE"], [30, 30, "#14181D"]]);
kvn.log("expect-text output1.png 0,405,1920,105 NDI");
kvn.log("expect-text output1.png 60,532,1800,90 " + text);

kvn.frameGapsStart();
var started = Date.now();
expectEqual(kvn.exec("NDISelectSourceByIndex", key, "1"), "NDI source index out of range (0 sources found)",
            "a selection without a runtime");
var waited = Date.now() - started;
var gaps = kvn.frameGaps().split(",").map(Number);
kvn.log("waited " + waited + " ms; frame gaps " + kvn.frameGaps());
expectTrue(waited >= 1400, "the wait for a first list: " + waited + " ms");
expectTrue(gaps[1] >= 25 && gaps[0] <= 80, "the frame clock during the wait (largest gap, frames): " + gaps);
expectEqual(kvn.exec("NDICommand", key, "<x/>"), "NDI command could not be sent (source not connected)",
            "a command without a runtime");
expectEqual(kvn.exec("NDISelectSourceByName", key, "CAM 2"), "", "a selection by name");
expectEqual(input(key).source.deviceLabel, "CAM 2", "the name is stored");

function told(text) { return kvn.readFile("data/logs/kavren.log").split(text).length - 1; }
var slots = JSON.parse(kvn.settings()).outputs.slots;
slots[0].ndi = true;
kvn.updateSettings(JSON.stringify({outputs: {slots: slots}}));
waitFor(function () { return told("ndi output: " + text) === 1; }, 10000, "the senders' reason told");
slots[1].ndi = true;
kvn.updateSettings(JSON.stringify({outputs: {slots: slots, audioNdi: true}}));
expectEqual(told("ndi output: " + text), 1, "the same reason told once");
expectEqual(told("unable to create sender"), 0, "no sender tried");
"no runtime ok";
