// Numbers from outside that become counts of frames: the largest double as a
// frame delay through a function call, in the show itself and in a preset;
// the program keeps drawing throughout.
function delayOf(key) {
    return JSON.parse(kvn.state()).inputs.filter(function (i) { return i.key === key; })[0].frameDelay;
}

var key = kvn.addInput("Colour", '{"colour":"#3366FF"}');
expectEqual(kvn.exec("PreviewInput", key), "", "PreviewInput");
expectEqual(kvn.exec("Cut"), "", "Cut");
expectEqual(kvn.exec("SetFrameDelay", key, "1e308"), "", "SetFrameDelay 1e308");
kvn.renderGapsStart();
waitForFrames(10, "frames drawn with the delay");
expectEqual(delayOf(key), 60, "the delay after the call");

// Straight into the show, past the function's bound: the renderer still
// draws, and a preset saved with it opens bounded.
kvn.patchInput(key, '{"frameDelay": 1.7976931348623157e308}');
kvn.renderGapsStart();
waitForFrames(10, "frames drawn with the delay past its bound");
expectEqual(kvn.exec("SavePreset", "", "delays.kavr"), "", "SavePreset");
expectEqual(kvn.readFile("delays.kavr").indexOf("1.7976931348623157e+308") > 0, true, "the saved delay");
expectEqual(kvn.exec("OpenPreset", "", "delays.kavr"), "", "OpenPreset");
eventually(function () { expectEqual(delayOf(key), 60, "the delay after opening"); });
"hostile values ok";
