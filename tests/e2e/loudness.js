// The loudness service on the real program: the Test Signal's 1 kHz
// -18 dBFS tone on the master measured through the route (17 keys, nulls
// before 0.4 s, integrated -18.0) while the Audio Recorder takes the master
// as WAV, which loudness.check.sh measures again with ffmpeg's ebur128; the
// source and target functions with their errors, pause and resume, and the
// synchronous self-test's report.
function expectNear(actual, expected, tolerance, what) {
    if (!(Math.abs(actual - expected) <= tolerance))
        throw new Error(what + ": expected " + expected + " ±" + tolerance + ", got " + actual);
}
function loudness() { return JSON.parse(kvn.route("loudness")); }
function run(fn, value) { expectEqual(kvn.exec(fn, "", value || ""), "", fn + " " + (value || "")); }
function waitSeconds(s, what) {
    waitFor(function () { return loudness().seconds >= s; }, 20000, what + ": " + kvn.route("loudness"));
}

var listed = JSON.parse(kvn.functions()).filter(function (f) { return f.category === "Loudness"; });
expectEqual(listed.map(function (f) { return f.name; }).join(" "),
            "LoudnessReset LoudnessPause LoudnessResume LoudnessSetSource LoudnessSetTarget", "the listed functions");

while (JSON.parse(kvn.state()).inputs.length > 0)
    kvn.exec("RemoveInput", JSON.parse(kvn.state()).inputs[0].key);
var tone = kvn.addInput("TestSignal");
expectEqual(kvn.exec("TestSignalTone", tone, "1 kHz -18 dBFS"), "", "the tone");
expectEqual(kvn.exec("Cut", tone), "", "the tone on air");
kvn.updateSettings(JSON.stringify({ext: {audioRecorder: {
    tracks: [{name: "", source: "Master", inputs: [], enabled: true}], folder: "take"}}}));
// The tone at its full -18 dBFS (0.126) on the master's meters before the take.
waitFor(function () { return kvn.meters().split(",").every(function (l) { return Number(l) > 0.12; }); }, 5000,
        "the tone on the master: " + kvn.meters());

run("StartAudioRecording");
run("LoudnessReset");
var early = loudness();
expectEqual(Object.keys(early).length, 17, "the status keys: " + kvn.route("loudness"));
if (early.seconds < 0.4) {
    ["momentary", "integrated", "maxMomentary", "maxShortTerm"].forEach(function (k) {
        expectEqual(early[k], null, k + " before 0.4 s");
    });
    expectEqual(early.range, 0, "no range yet");
}
waitSeconds(4, "4 s of the tone");
run("StopAudioRecording");
var measured = loudness();
expectNear(measured.integrated, -18.0, 0.2, "integrated");
expectNear(measured.momentary, -18.0, 0.2, "momentary");
expectEqual(measured.source, "Master", "the source");
expectEqual(measured.preset, "EBU R128", "the default preset");
kvn.log("loudness-integrated " + measured.integrated);

// Pause: the measured time stands still, resume moves it on.
run("LoudnessPause");
var paused = loudness();
expectEqual(paused.paused, true, "paused in the document");
kvn.sleep(1000);
expectEqual(loudness().seconds, paused.seconds, "seconds while paused");
run("LoudnessResume");
waitSeconds(paused.seconds + 0.5, "seconds after resume");

// The source: spellings, the reset, the settings file; an unknown bus.
run("LoudnessSetSource", "bus c");
var bus = loudness();
expectEqual(bus.source, "BusC", "bus c names");
expectTrue(bus.seconds < 1, "the readings start again: " + bus.seconds);
expectEqual(kvn.exec("LoudnessSetSource", "", "BusH"), "Unknown loudness source 'BusH' (Master, BusA .. BusG)",
            "an unknown source");
expectEqual(loudness().source, "BusC", "still BusC");
// settings.json is written 400 ms after a change: read until it says so, 600 ms at most.
function savedSource() {
    var saved = savedSettings();
    return saved && saved.ext && saved.ext.loudness && saved.ext.loudness.source;
}
try {
    waitFor(function () { return savedSource() === "BusC"; }, 600, "BusC in settings.json");
} catch (e) {}
expectEqual(savedSource(), "BusC", "the source in settings.json");
run("LoudnessSetSource", "m");

// The target: presets by name, the bounds; anything else fails.
run("LoudnessSetTarget", "podcast/apple");
expectEqual(loudness().preset, "Podcast / Apple", "the podcast preset");
expectEqual(loudness().target, -16, "its target");
run("LoudnessSetTarget", "-40");
run("LoudnessSetTarget", "0");
expectEqual(loudness().preset, "Custom", "a number is custom");
["1", "-40.1", "nan", "-23 LUFS"].forEach(function (value) {
    expectEqual(kvn.exec("LoudnessSetTarget", "", value),
                "Value must be a target preset or a loudness between -40 and 0 LUFS", "the target " + value);
});
expectEqual(loudness().target, 0, "a refused target changes nothing");

run("__LoudnessDump");
run("__LoudnessSelfTest", "sync");
// A background run still going when the program quits: cancelled and joined, the program ends cleanly.
run("__LoudnessSelfTest", "SYNC");
"ok";
