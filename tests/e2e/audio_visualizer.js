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
kvn.sleep(2000);
expectEqual(kvn.saveOutput("bars.png"), true, "the output saved");
// audio_visualizer.check.sh finds the tallest bar in bars.png with ffmpeg.

run("TestSignalTone", tone, "None");
kvn.sleep(5000);   // the meters' holds wait 1.5 s, then fall
var before = serial(viz);
kvn.sleep(1000);
expectEqual(serial(viz), before, "no pictures once the bars have fallen");

run("AudioVisualizerSource", viz, "bus b");
expectEqual(inputOf(viz).source.params.source, "BusB", "'bus b' names bus B");
expectEqual(kvn.exec("AudioVisualizerSource", viz, viz), "An Audio Visualizer cannot show itself", "itself");
expectEqual(kvn.exec("AudioVisualizerStyle", viz, "Bars"),
    "Unknown style: Bars (Spectrum Bars, Mirrored Bars, Line Spectrum, Oscilloscope, Circular Spectrum, VU Meters, Spectrogram)",
    "an unknown style");
expectEqual(kvn.exec("AudioVisualizerStyle", tone, "VU Meters"), "Input is not an Audio Visualizer", "another kind");
"ok";
