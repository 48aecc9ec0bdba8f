// VST3 plug-ins in the master's and an input's chain, judged by the sound:
// a -20 dBFS 1 kHz tone is the only input and the master is recorded to a
// WAV. Our gain plug-in on the master takes 6.02 dB off, switched off it
// gives it back; ZamEQ2 on the input raises the tone by what its own
// display text of "Master Gain" says; its state lands in the saved preset,
// which a second run (vst_chain.check.sh) plays again. Then the Plugins
// page of the Audio Settings lists the scan and adds a plug-in.
function waitMs(ms) {
    const until = Date.now() + ms;
    while (Date.now() < until)
        kvn.sleep(Math.min(100, until - Date.now()));
}
const dump = () => JSON.parse(kvn.hook("vstDump", ""));
if (!kvn.fileExists("vst3/ZamEQ2.vst3"))
    "SKIP zam-plugins are not installed";
else {
waitFor(() => !dump().scanning && dump().available.length === 2, 10000, "the scan of the run's folder");
expectEqual(dump().available.map(a => a.name), ["KvnGain", "ZamEQ2"], "the scanned plug-ins");

const work = kvn.readFile("work-folder.txt");
const key = kvn.addInput("AudioFile", JSON.stringify({path: work + "/tone.wav"}));
kvn.patchInput(key, JSON.stringify({title: "Tone", loop: true, audio: {autoMix: false}}));
waitFor(() => input(key).duration > 1000, 5000, "the tone's report");
kvn.exec("Play", key);
waitFor(() => Number(kvn.postMeters(key).split(",")[0]) > 0.05, 5000, "the tone on the input's meters");

kvn.updateSettings(JSON.stringify({ext: {audioRecorder: {
    tracks: [{name: "", source: "Master", inputs: [], enabled: true}], folder: "take"}}}));
expectEqual(kvn.exec("StartAudioRecording"), "", "the recording");
const began = Date.now();
function slice(name, ms) {
    const from = Date.now() - began;
    waitMs(ms);
    kvn.log("slice " + name + " " + from + " " + (Date.now() - began));
}
const running = (owner, name) => dump().instances.filter(i => i.owner === owner && i.name === name && i.running)[0];
slice("plain", 1000);

kvn.exec("VstAddPlugin", "master", "KvnGain");
waitFor(() => running("master", "KvnGain"), 3000, "the gain running on the master");
waitMs(200);
slice("gain", 1000);

kvn.exec("MasterAudioPluginOff", "", "1");
expectEqual(show().audio.fx.master.plugins[0].enabled, false, "the slot switched off");
waitMs(200);
slice("off", 1000);

kvn.exec("VstAddPlugin", "Tone", "ZamEQ2");
waitFor(() => running(key, "ZamEQ2"), 3000, "ZamEQ2 running on the input");
const eq = () => running(key, "ZamEQ2").params.filter(p => p.title === "Master Gain")[0];
const id = eq().id;
kvn.exec("VstSetParameter", "Tone", "1," + id + ",0.6");
waitFor(() => Math.abs(eq().value - 0.6) < 1e-6, 2000, "Master Gain at 0.6");
const raised = parseFloat(eq().display);
expectTrue(raised > 1 && raised < 12, "Master Gain reads " + eq().display);
kvn.log("eq-gain " + raised);
waitMs(200);
slice("eq", 1000);

// The state is stored about a second after the last edit.
waitFor(() => input(key).audio.plugins[0].state !== "", 3000, "the stored state");
expectEqual(kvn.exec("SavePreset", "", "chain.kavr"), "", "SavePreset");
kvn.log("expect-jq chain.kavr .state.inputs[] | select(.title == \"Tone\") | .audio.plugins[0]"
        + " | .name == \"ZamEQ2\" and (.state | length) > 100");

kvn.exec("VstRemovePlugin", "Tone", "1");
expectEqual(input(key).audio.plugins.length, 0, "the slot removed");
waitMs(200);
slice("removed", 1000);
expectEqual(kvn.exec("StopAudioRecording"), "", "stopping the recording");
kvn.exec("VstDump");

// The Plugins page: what the scan found, and one added from it.
const title = "Audio Settings - Tone";
kvn.openAudioSettings(key);
waitFor(() => kvn.windows().split("|").indexOf(title) >= 0, 3000, "the window");
expectEqual(kvn.selectTab(title, "Plugins"), true, "the Plugins page");
var offered = [];
whenWindow("Add Plugin", 'for (var i = 0; i < Number(kvn.widgetProperty("Add Plugin", "pluginChoice", "count")); ++i) {'
                         + ' kvn.pickCombo("Add Plugin", 1, i);'
                         + ' offered.push(kvn.widgetProperty("Add Plugin", "pluginChoice", "currentText")); }'
                         + ' kvn.pickCombo("Add Plugin", 1, 0);');
kvn.answerModal("OK", 25000);
expectEqual(kvn.clickTip(title, "Add Plugin"), true, "Add Plugin");
waitFor(() => input(key).audio.plugins.length === 1, 3000, "the added plug-in");
expectEqual(offered, ["KvnGain (Kavren Tests)", "ZamEQ2 (Damien Zammit)"], "the plug-ins offered");
expectEqual(kvn.listItems(title), "KvnGain", "the page's list");
waitFor(() => running(key, "KvnGain") && running(key, "KvnGain").editorOpen, 3000, "its editor opened");
"vst chain ok";
}
