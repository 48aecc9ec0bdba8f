// The generic editor of a plug-in without a view (our parameter zoo) on the
// input "Tone": one control per visible parameter (a check box for a
// toggle, a 6-entry combo for a 5-step list, sliders of 0..200 and 0..1000,
// the read-only meter disabled but following the plug-in); dragging its
// "Gain" slider changes the recorded tone (vst_generic_editor.check.sh,
// astats) and stores the state about a second later. A plug-in with only
// hidden parameters says so at 460 x 140; removing the zoo closes its
// editor at once.
function waitMs(ms) {
    const until = Date.now() + ms;
    while (Date.now() < until)
        kvn.sleep(Math.min(100, until - Date.now()));
}
const dump = () => JSON.parse(kvn.hook("vstDump", ""));
waitFor(() => !dump().scanning && dump().available.length === 2, 10000, "the scan of the run's folder");
const work = kvn.readFile("work-folder.txt");
const key = kvn.addInput("AudioFile", JSON.stringify({path: work + "/tone.wav"}));
kvn.patchInput(key, JSON.stringify({title: "Tone", loop: true, audio: {autoMix: false}}));
waitFor(() => input(key).duration > 1000, 5000, "the tone's report");
kvn.exec("VstAddPlugin", "Tone", "KvnZoo");

const W = "KvnZoo - Tone";
const prop = (name, p) => kvn.widgetProperty(W, name, p);
kvn.exec("AudioPluginShow", "Tone", "1");
waitFor(() => kvn.windows().split("|").indexOf(W) >= 0, 3000, "the generic editor");
expectEqual(prop("param1", "checked"), "true", "Enabled: a check box, ticked");
expectEqual(prop("param2", "count"), "6", "Mode: 5 steps, 6 entries");
expectEqual(prop("param2", "currentText"), "Item 0", "Mode's text");
expectEqual(prop("param3", "maximum"), "200", "Preset: a 200-step list is a slider");
expectEqual(prop("param4", "maximum"), "1000", "Drive: continuous");
expectEqual(prop("param7", "maximum"), "", "Hidden: not shown");
expectEqual(prop("param6", "enabled"), "false", "Level: read-only");
expectTrue(kvn.widgetTexts(W).indexOf("QLabel: Drive (dB)") >= 0, "a caption with its units");

// The meter follows what it is given, and then what the plug-in measures
// (it reports when the input's peak changes: the silence of the paused
// input once at the start, which may still be on its way at first).
waitFor(() => {
    kvn.exec("VstSetParameter", "Tone", "1,6,0.3");
    kvn.sleep(150);
    return prop("param6", "value") === "300";
}, 3000, "Level set to 0.3");
kvn.exec("Play", key);
waitFor(() => Math.abs(Number(prop("param6", "value")) - 100) <= 2, 3000, "Level at the tone's peak, 0.1");

kvn.updateSettings(JSON.stringify({ext: {audioRecorder: {
    tracks: [{name: "", source: "Master", inputs: [], enabled: true}], folder: "take"}}}));
expectEqual(kvn.exec("StartAudioRecording"), "", "the recording");
const began = Date.now();
function slice(name, ms) {
    const from = Date.now() - began;
    waitMs(ms);
    kvn.log("slice " + name + " " + from + " " + (Date.now() - began));
}
slice("plain", 1000);

// The Gain slider dragged from its right end to the middle.
const r = rectOf(W, "param9");
expectEqual(prop("param9", "value"), "1000", "Gain at 1");
kvn.drag(W, r.x + r.w - 4, r.y + r.h / 2, r.x + Math.round(r.w / 2), r.y + r.h / 2, 8);
const value = Number(prop("param9", "value"));
expectTrue(value > 300 && value < 700, "the slider dragged to " + value);
const gain = () => dump().instances[0].params.filter(p => p.title === "Gain")[0].value;
expectTrue(Math.abs(gain() - value / 1000) < 1e-9, "the plug-in's Gain " + gain());
kvn.log("zoo-gain " + (value / 1000));
waitMs(200);
slice("dragged", 1000);
expectEqual(kvn.exec("StopAudioRecording"), "", "stopping the recording");
waitFor(() => input(key).audio.plugins[0].state !== "", 3000, "the state stored after the drag");

// Only hidden parameters.
kvn.exec("VstAddPlugin", "Tone", "KvnHidden");
kvn.exec("AudioPluginShow", "Tone", "2");
const H = "KvnHidden - Tone";
waitFor(() => kvn.windows().split("|").indexOf(H) >= 0, 3000, "the hidden plug-in's editor");
expectTrue(kvn.widgetTexts(H).indexOf("QLabel: This plugin has no parameters.") >= 0, "the notice");
expectEqual(dump().instances[1].editorSize, [460, 140], "its size");

// Removing the zoo closes its editor at once.
kvn.exec("VstRemovePlugin", "Tone", "1");
waitFor(() => kvn.windows().split("|").indexOf(W) < 0, 200, "the zoo's editor closed within 200 ms");
expectTrue(kvn.windows().split("|").indexOf(H) >= 0, "the other editor stays");
"vst generic editor ok";
