// Shared by vst_hang.js and the quit run of vst_hang.check.sh (the set-up
// copies it into the work folder): the two tones playing with KvnStall on
// "Tone", and then its Fault toggle on, so that its process call never
// returns.
function tonesWithStall() {
    const dump = () => JSON.parse(kvn.hook("vstDump", ""));
    waitFor(() => !dump().scanning && dump().available.length === 1, 10000, "the scan of the run's folder");
    const work = kvn.readFile("work-folder.txt");
    const add = (file, title) => {
        const key = kvn.addInput("AudioFile", JSON.stringify({path: work + "/" + file}));
        kvn.patchInput(key, JSON.stringify({title: title, loop: true, audio: {autoMix: false}}));
        return key;
    };
    const tone = add("tone.wav", "Tone");
    const other = add("other.wav", "Other");
    const state = key => JSON.parse(kvn.state()).inputs.filter(i => i.key === key)[0];
    waitFor(() => state(tone).duration > 1000 && state(other).duration > 1000, 5000, "the tones' reports");
    kvn.exec("Play", tone);
    kvn.exec("Play", other);
    const level = key => Number(kvn.postMeters(key).split(",")[0]);
    waitFor(() => level(tone) > 0.05 && level(other) > 0.05, 5000, "both tones on their meters");
    kvn.exec("VstAddPlugin", "Tone", "KvnStall");
    const running = () => dump().instances.filter(i => i.owner === tone && i.running)[0];
    waitFor(running, 3000, "KvnStall running on Tone");
    return {tone: tone, other: other, level: level, fault: running().params.filter(p => p.title === "Fault")[0].id};
}

function stall(tones) {
    kvn.exec("VstSetParameter", "Tone", "1," + tones.fault + ",1");
}
