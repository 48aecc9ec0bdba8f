// An OMT input without the OMT library anywhere: its picture and its error
// say so (the judge reads the saved programme with tesseract), and no
// discovery runs. OMTSelectSourceByIndex waits 2 s for a first list with the
// frame clock running, then finds no source; OMT senders wanted without the
// library: the reason is told once, nothing is made.
kvn.updateSettings(JSON.stringify({display: {outputSize: "1920x1080", frameRate: "PAL 25p"}}));
var text = "OMT library (libomt.so) not found";
var key = kvn.addInput("OMT", '{"deviceLabel":"OMT CAM"}');
waitFor(function () { return input(key).error === text; }, 10000, "the input's error: " + input(key).error);
expectEqual(kvn.exec("Cut", key), "", "the input on air");
expectOutput("the OMT status picture", [[30, 1074, "#1E88E5"], [30, 30, "#14181D"]]);
kvn.log("expect-text output1.png 0,405,1920,105 OMT");
kvn.log("expect-text output1.png 60,532,1800,90 " + text);

kvn.frameGapsStart();
var started = Date.now();
expectEqual(kvn.exec("OMTSelectSourceByIndex", key, "1"), "OMT source index out of range (0 sources found)",
            "a selection without the library");
var waited = Date.now() - started;
var gaps = kvn.frameGaps().split(",").map(Number);
kvn.log("waited " + waited + " ms; frame gaps " + kvn.frameGaps());
expectTrue(waited >= 1900, "the wait for a first list: " + waited + " ms");
expectTrue(gaps[1] >= 35 && gaps[0] <= 80, "the frame clock during the wait (largest gap, frames): " + gaps);
expectEqual(kvn.omtSources(), "[]", "nothing found");

function told(line) { return kvn.readFile("data/logs/kavren.log").split(line).length - 1; }
expectEqual(told("omt: discovery started"), 0, "no discovery without the library");
var slots = JSON.parse(kvn.settings()).outputs.slots;
slots[0].omt = true;
kvn.updateSettings(JSON.stringify({outputs: {slots: slots}}));
waitFor(function () { return told("omt output: " + text) === 1; }, 10000, "the senders' reason told");
slots[1].omt = true;
kvn.updateSettings(JSON.stringify({outputs: {slots: slots, audioOmt: true}}));
expectEqual(told("omt output: " + text), 1, "the same reason told once");
expectEqual(told("unable to create sender"), 0, "no sender tried");
"no library ok";
