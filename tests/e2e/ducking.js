// Audio Ducking on the real mix: a -20 dBFS tone is the target, a -6 dBFS
// microphone burst the trigger (depth 15 dB, attack 50 ms, hold 200 ms,
// release 300 ms). The master is recorded to a WAV while the burst plays
// and after it, then again with "DuckingOff" in the middle of a burst; the
// script logs the slices and ducking.check.sh measures the tone in them
// with ffmpeg (the mic filtered away). The window is single and its
// "Add Rule" adds a rule.
function waitMs(ms) {  // kvn.sleep alone may come back early
    var until = Date.now() + ms;
    while (Date.now() < until)
        kvn.sleep(Math.min(50, until - Date.now()));
}
function ducking() { return JSON.parse(kvn.route("automation", "/automation/status")).ducking; }
function windowsTitled(title) { return kvn.windows().split("|").filter(function (t) { return t === title; }).length; }

while (show().inputs.length > 0)
    kvn.exec("RemoveInput", show().inputs[0].key);
var work = kvn.readFile("work-folder.txt");
var tone = kvn.addInput("AudioFile", JSON.stringify({path: work + "/tone.wav"}));
var mic = kvn.addInput("AudioFile", JSON.stringify({path: work + "/mic.wav"}));
kvn.patchInput(tone, JSON.stringify({title: "Music", loop: true, audio: {autoMix: false}}));
kvn.patchInput(mic, JSON.stringify({title: "Mic", loop: true, audio: {autoMix: false}}));
waitFor(function () { return input(tone).duration > 1000 && input(mic).duration > 1000; }, "the files' reports");
kvn.exec("Play", tone);
waitFor(function () { return Number(kvn.postMeters(tone).split(",")[0]) > 0.05; }, "the tone on its meter");

kvn.updateState(JSON.stringify({ext: {ducking: {active: false, rules: [{
    id: "voice", name: "Mic over music", triggers: [mic], targets: [tone],
    threshold: -35, depth: -15, attack: 50, hold: 200, release: 300, enabled: true}]}}}));
waitFor(function () { return ducking().rules.length === 1; }, "the rule read from the show");
expectEqual(ducking().rules[0].summary, "Mic  \u2192  Music", "the rule's summary");
expectEqual(kvn.exec("DuckingOn"), "", "DuckingOn");

kvn.updateSettings(JSON.stringify({ext: {audioRecorder: {
    tracks: [{name: "", source: "Master", inputs: [], enabled: true}], folder: "take"}}}));
expectEqual(kvn.exec("StartAudioRecording"), "", "the recording");
var began = Date.now();
function mark(name) { kvn.log("mark " + name + " " + (Date.now() - began)); }
waitMs(1200);
mark("burst");
kvn.exec("Play", mic);
// A loaded machine may start the mic's sound late: the judge reads the
// ducked tone from this mark on (as well as from 300 ms after the burst).
waitFor(function () { return ducking().rules[0].gainReduction <= -14.9; }, "the rule ducking", 10000);
mark("ducked");
waitMs(1500);
var gain = ducking().gains[tone];
expectTrue(Math.abs(20 * Math.log10(gain) + 15) < 0.1, "the tone's ducking gain: " + gain);
mark("silence");
var silence = Date.now();
kvn.exec("Pause", mic);
// The meter's fall, hold + release (about 1 s), then a second of the tone
// back; the judge reads it from the later of the two marks.
waitFor(function () { return JSON.stringify(ducking().gains) === "{}"; }, "no gain left after the release", 10000);
mark("back");
waitMs(Math.max(1000, silence + 2200 - Date.now()));
mark("end");

// DuckingOff in the middle of a burst.
kvn.exec("Play", mic);
waitFor(function () { return ducking().rules[0].gainReduction <= -14.9; }, "ducked again");
waitMs(500);
mark("off");
expectEqual(kvn.exec("DuckingOff"), "", "DuckingOff");
waitFor(function () { return JSON.stringify(ducking().gains) === "{}"; }, "no gain after DuckingOff", 10000);
waitMs(1400);
mark("offEnd");
kvn.exec("Pause", mic);
expectEqual(kvn.exec("StopAudioRecording"), "", "stopping the recording");
expectEqual(ducking().active, false, "off in the status");

// The rules travel with the preset.
expectEqual(kvn.exec("SavePreset", "", "ducking.kavr"), "", "SavePreset");
kvn.log("expect-jq ducking.kavr .state.ext.ducking.active==false and (.state.ext.ducking.rules|map(.id))==[\"voice\"] " +
        "and .state.ext.ducking.rules[0].depth==-15");

// --- The window: one of it; its Add Rule adds a rule ---
kvn.openDialog("ducking");
waitFor(function () { return windowsTitled("Audio Ducking") === 1; }, "the Audio Ducking window: " + kvn.windows());
kvn.openDialog("ducking");
kvn.sleep(200);
expectEqual(windowsTitled("Audio Ducking"), 1, "one Audio Ducking window after a second open");
kvn.openDialog("click:duck.add");
expectEqual(ducking().rules.map(function (r) { return r.name; }), ["Mic over music", "Rule 2"], "the added rule");
kvn.openDialog("select:duck.rules#0");
kvn.openDialog("click:duck.remove");
expectEqual(ducking().rules.map(function (r) { return r.name; }), ["Rule 2"], "the first rule removed");
"ok";
