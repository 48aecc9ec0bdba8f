// vst_chain.check.sh's second run: the preset vst_chain.js saved, opened
// at start, with ZamEQ2 on the tone's input holding its stored state; the
// master recorded again for one slice.
function waitMs(ms) {
    const until = Date.now() + ms;
    while (Date.now() < until)
        kvn.sleep(Math.min(100, until - Date.now()));
}
const tone = show().inputs.filter(i => i.title === "Tone")[0];
expectTrue(tone, "the preset's tone input");
const dump = () => JSON.parse(kvn.hook("vstDump", ""));
waitFor(() => dump().instances.some(i => i.name === "ZamEQ2" && i.running), 5000, "ZamEQ2 loaded from the preset");
kvn.exec("Play", tone.key);
waitFor(() => Number(kvn.postMeters(tone.key).split(",")[0]) > 0.05, 5000, "the tone on the input's meters");
kvn.updateSettings(JSON.stringify({ext: {audioRecorder: {
    tracks: [{name: "", source: "Master", inputs: [], enabled: true}], folder: "take"}}}));
expectEqual(kvn.exec("StartAudioRecording"), "", "the recording");
const began = Date.now();
waitMs(200);
const from = Date.now() - began;
waitMs(1000);
kvn.log("slice reopened " + from + " " + (Date.now() - began));
expectEqual(kvn.exec("StopAudioRecording"), "", "stopping the recording");
"reopened ok";
