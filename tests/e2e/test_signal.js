// The Test Signal input in the running program: its pattern on air judged
// from the saved output by ffmpeg, its tones read on the input's and the
// master's meters, and the texts of names it does not know.
function expectNear(actual, expected, tolerance, what) {
    if (!(Math.abs(actual - expected) <= tolerance))
        throw new Error(what + ": expected " + expected + " ±" + tolerance + ", got " + actual);
}
function inputOf(key) {
    var inputs = JSON.parse(kvn.state()).inputs;
    for (var i = 0; i < inputs.length; ++i)
        if (inputs[i].key === key)
            return inputs[i];
    throw new Error("no input " + key);
}
function run(fn, input, value) { expectEqual(kvn.exec(fn, input, value || ""), "", fn + " " + (value || "")); }
function levels(text) { return text.split(",").map(Number); }

var key = kvn.addInput("TestSignal");
expectEqual(key.length > 0, true, "a Test Signal input");
run("TestSignalPattern", key, "ebu 75");
expectEqual(inputOf(key).source.params.pattern, "EBU Bars 75%", "the pattern 'ebu 75' names");
run("Cut", key);
expectOutput("the EBU bars on air", ["#FFFFFF", "#BFBF00", "#00BFBF", "#00BF00", "#BF00BF", "#BF0000", "#0000BF", "#000000"]
    .map(function (colour, i) { return [120 + 240 * i, 540, colour, 10]; }), "ebu75.png");

var patterns = "SMPTE Bars, HD Bars (RP 219), EBU Bars 100%, EBU Bars 75%, PLUGE, Grey Ramp, Colour Ramps, " +
    "Zone Plate, Crosshatch, Checkerboard, Moving Box, Scrolling Bars, AV Sync, Solid Colour";
var tones = "None, 1 kHz -18 dBFS, 1 kHz -20 dBFS, L/R Ident, Pink Noise, Sweep";
expectEqual(kvn.exec("TestSignalPattern", key, "xyz"), "Unknown pattern: xyz (" + patterns + ")", "an unknown pattern");
expectEqual(kvn.exec("TestSignalTone", key, ""), "Unknown tone:  (" + tones + ")", "an empty tone");
var colour = kvn.addInput("Colour");
expectEqual(kvn.exec("TestSignalPattern", colour, "bars"), "Input is not a Test Signal", "another kind of input");

expectEqual(inputOf(key).hasAudio, false, "no sound before a tone");
run("TestSignalTone", key, "1khz");
eventually(function () { expectEqual(inputOf(key).hasAudio, true, "the tone brings the input into the mix"); });
eventually(function () {
    levels(kvn.channelMeters(key, 2)).forEach(function (level, side) { expectNear(level, 0.126, 0.005, "-18 dBFS, channel " + side); });
    levels(kvn.meters()).forEach(function (level, side) { expectNear(level, 0.126, 0.005, "-18 dBFS on the master, side " + side); });
});

run("TestSignalTone", key, "-20");
eventually(function () {
    levels(kvn.meters()).forEach(function (level, side) { expectNear(level, 0.100, 0.005, "-20 dBFS on the master, side " + side); });
});

run("TestSignalTone", key, "None");
eventually(function () { expectEqual(inputOf(key).hasAudio, false, "None takes the input out of the mix"); });
eventually(function () {
    levels(kvn.meters()).forEach(function (level, side) { expectNear(level, 0, 0.005, "silence on the master, side " + side); });
});
"ok";
