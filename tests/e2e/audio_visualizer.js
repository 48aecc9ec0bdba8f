// The Audio Visualizer in the running program: a 1 kHz tone on the master
// stands as the tallest bar at its band, the input stops delivering once
// its bars have fallen after the tone, and its functions answer.
function run(fn, input, value) { expectEqual(kvn.exec(fn, input || "", value || ""), "", fn + " " + (value || "")); }
function inputOf(key) {
    var inputs = JSON.parse(kvn.state()).inputs;
    for (var i = 0; i < inputs.length; ++i)
        if (inputs[i].key === key)
            return inputs[i];
    throw new Error("no input " + key);
}
function serial(key) { return JSON.parse(kvn.sourceStats(key)).serial; }

var tone = kvn.addInput("TestSignal");
run("AudioAutoOff", tone);   // heard on the master while off air
run("AudioOn", tone);
run("TestSignalTone", tone, "1 kHz -18 dBFS");
var viz = kvn.addInput("AudioVisualizer", JSON.stringify({params: {peaks: false}}));
run("Cut", viz);
// Saved once the master carries the tone, the 1 kHz band's bar stands on
// the Output and the bars have had some frames of the steady tone.
eventually(function () {
    var levels = kvn.meters().split(",").map(Number);
    expectTrue(Math.abs(levels[0] - 0.126) < 0.01 && Math.abs(levels[1] - 0.126) < 0.01, "the tone's meters: " + kvn.meters());
});
waitFor(function () { return Math.max.apply(null, outputPixel(1047, 785)) > 60; }, "the 1 kHz band's bar", 20000);
picturesOver(viz, 25);
expectEqual(kvn.saveOutput("bars.png"), true, "the output saved");
// audio_visualizer.check.sh finds the tallest bar in bars.png with ffmpeg.

// The meters' holds wait 1.5 s, then fall: once no picture comes over 10
// frames, none comes over 25 more.
run("TestSignalTone", tone, "None");
waitFor(function () { return picturesOver(viz, 10) === 0; }, "the bars fallen", 30000);
expectEqual(picturesOver(viz, 25), 0, "no pictures once the bars have fallen");

run("AudioVisualizerSource", viz, "bus b");
expectEqual(inputOf(viz).source.params.source, "BusB", "'bus b' names bus B");
expectEqual(kvn.exec("AudioVisualizerSource", viz, viz), "An Audio Visualizer cannot show itself", "itself");
expectEqual(kvn.exec("AudioVisualizerStyle", viz, "Bars"),
    "Unknown style: Bars (Spectrum Bars, Mirrored Bars, Line Spectrum, Oscilloscope, Circular Spectrum, VU Meters, Spectrogram)",
    "an unknown style");
expectEqual(kvn.exec("AudioVisualizerStyle", tone, "VU Meters"), "Input is not an Audio Visualizer", "another kind");
"ok";
