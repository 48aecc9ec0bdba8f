// The MultiCorder records Output, Cam A (red) and Cam B (blue) with WAV
// companions and bus files while the Output cuts from red to blue; then an
// input recording of Cam B. multicorder.check.sh judges the files.
function waitFor(test, ms, what) {
    for (var waited = 0; waited < ms; waited += 100) {
        if (test())
            return;
        kvn.sleep(100);
    }
    throw new Error("timed out: " + what + "; log: " + kvn.hook("outputs.log"));
}
function sessions(kind) {
    return JSON.parse(kvn.hook("outputs.stats")).filter(function (s) { return s.kind === kind; });
}
function status() { return JSON.parse(kvn.hook("outputs.status")); }
function input(key) {
    return JSON.parse(kvn.state()).inputs.filter(function (i) { return i.key === key; })[0];
}

kvn.updateSettings(JSON.stringify({display: {outputSize: "640x360", frameRate: "PAL 25p"}}));
var red = kvn.addInput("Colour", '{"colour":"#FF0000"}');
var blue = kvn.addInput("Colour", '{"colour":"#0000FF"}');
kvn.patchInput(red, '{"title":"Cam A"}');
kvn.patchInput(blue, JSON.stringify({title: "Cam B", audio: {buses: {C: true}}}));
expectEqual(kvn.exec("Cut", red), "", "the cut to red");
expectEqual(kvn.exec("AudioTestTone", "", "Master,Tone"), "", "the master tone");
kvn.sleep(1500);  // the renderer settles on the new size and rate

// Refusals first: they leave no file behind.
// No editing timelines: this run counts the recorded files (multicorder_timeline.js writes them).
kvn.updateSettings(JSON.stringify({multiCorder: {format: "MKV", folder: "mc", selected: [], wavRecord: true,
                                                 recordBuses: true, audio: "Input", exportTimeline: false}}));
expectEqual(kvn.exec("StartMultiCorder"), "No inputs selected for MultiCorder", "an empty selection");
kvn.updateSettings(JSON.stringify({multiCorder: {selected: ["Output 9", "Nobody"]}}));
expectEqual(kvn.exec("StartMultiCorder"), "No inputs selected for MultiCorder", "names that do not resolve");
expectEqual(status().multiCorder, false, "multiCorder before the start");

// Each picture's encoding held up longer than a frame: the encoders leave
// frames out, and the files still hold one count of frames.
var selection = ["Output", "Cam A", String(input(blue).number)];
kvn.updateSettings(JSON.stringify({multiCorder: {selected: selection}}));
expectEqual(JSON.parse(kvn.settings()).multiCorder.selected, selection, "the selection as stored");
expectEqual(kvn.hook("outputs.encodeDelay", "60"), "ok", "the encoders held up");
var started = kvn.exec("StartMultiCorder");
if (started !== "")
    throw new Error("the start: " + started + "; selected " + JSON.stringify(JSON.parse(kvn.settings()).multiCorder.selected)
                    + ", inputs " + JSON.stringify(show().inputs.map(function (i) { return i.number + " " + i.title; })));
expectEqual(kvn.exec("StartMultiCorder"), "", "a second start");
expectEqual(sessions("multicorder").length, 8, "three files, three WAV companions, Master and Bus C");
expectEqual(status().multiCorder, true, "multiCorder while it runs");
if (kvn.hook("outputs.log").indexOf("MultiCorder 1: Output \u2192 mc/Output - ") < 0)
    throw new Error("no MultiCorder 1 line: " + kvn.hook("outputs.log"));
waitFor(function () {
    return sessions("multicorder").every(function (s) { return s.resolution === "-" || s.frames > 5; });
}, 10000, "the files get pictures");
kvn.sleep(1500);
expectEqual(kvn.exec("Cut", blue), "", "the cut to blue");
kvn.sleep(1500);
expectEqual(kvn.exec("StopMultiCorder"), "", "the stop");
expectEqual(status().multiCorder, false, "multiCorder after the stop");
waitFor(function () { return kvn.hook("outputs.log").split(" finished: mc/").length - 1 === 8; }, 20000,
        "every file finished");
kvn.hook("outputs.encodeDelay", "0");

// An input recording of Cam B, in a folder of its own.
kvn.updateSettings(JSON.stringify({multiCorder: {folder: "inrec"}}));
expectEqual(kvn.hook("outputs.inputRecording", '{"probe": "Cam B"}'), "false", "the probe before");
expectEqual(kvn.hook("outputs.inputRecording", '{"start": "Cam B"}'), "ok", "the input recording");
expectEqual(kvn.hook("outputs.inputRecording", '{"start": "Cam B"}'), "ok", "a second start");
expectEqual(sessions("inputrec").length, 1, "starting twice records once");
expectEqual(sessions("inputrec")[0].name, "Input Recording " + input(blue).number, "its name");
expectEqual(kvn.hook("outputs.inputRecording", '{"probe": "Cam B"}'), "true", "the probe while it runs");
expectEqual(kvn.hook("outputs.inputRecording", '{"probe": "Cam A"}'), "false", "the probe of another input");
waitFor(function () { return sessions("inputrec")[0].frames > 25; }, 10000, "the input recording gets pictures");
expectEqual(kvn.hook("outputs.inputRecording", '{"stop": "Cam B"}'), "ok", "the stop");
expectEqual(kvn.hook("outputs.inputRecording", '{"probe": "Cam B"}'), "false", "the probe after");
waitFor(function () { return kvn.hook("outputs.log").indexOf("Input Recording " + input(blue).number + " finished") >= 0; },
        20000, "the input recording finished");
"multicorder ok";
