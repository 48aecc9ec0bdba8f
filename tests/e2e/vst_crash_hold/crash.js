// The run before vst_crash_hold.js: KvnSegv on the tone with its Fault
// toggle on, waits until the Last Preset holds that state, then goes on
// until the plug-in crashes the program.
const dump = () => JSON.parse(kvn.hook("vstDump", ""));
waitFor(() => !dump().scanning && dump().available.length === 1, 10000, "the scan of the run's folder");
const work = kvn.readFile("work-folder.txt");
const key = kvn.addInput("AudioFile", JSON.stringify({path: work + "/tone.wav"}));
kvn.patchInput(key, JSON.stringify({title: "Tone", loop: true, audio: {autoMix: false}}));
const input = () => JSON.parse(kvn.state()).inputs.filter(i => i.key === key)[0];
waitFor(() => input().duration > 1000, 5000, "the tone's report");
kvn.exec("Play", key);
kvn.exec("VstAddPlugin", "Tone", "KvnSegv");
const running = () => dump().instances.filter(i => i.owner === key && i.running)[0];
waitFor(running, 3000, "KvnSegv running");
kvn.exec("VstSetParameter", "Tone", "1," + running().params.filter(p => p.title === "Fault")[0].id + ",1");
waitFor(() => input().audio.plugins[0].state !== "", 5000, "the stored state");
const stored = input().audio.plugins[0].state;
const kept = () => {
    const last = JSON.parse(kvn.readFile("data/last.kavr"));
    const tone = last.state.inputs.filter(i => i.key === key)[0];
    return tone && tone.audio.plugins.length === 1 && tone.audio.plugins[0].state === stored;
};
waitFor(() => kvn.fileExists("data/last.kavr") && kept(), 6000, "the Last Preset with the state");
kvn.log("armed");
for (let i = 0; i < 300; ++i)
    kvn.sleep(100);
"the plug-in did not crash";
