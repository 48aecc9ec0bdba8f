// The start after a VST3 plug-in crashed the program (vst_crash_hold.setup.sh):
// the Last Preset comes back with KvnSegv on "Tone", and the plug-in that
// was inside its process call then is held: not loaded, its strip says so,
// a question asks whether to run it again, and the show runs past the point
// where it crashed before (10 s of its sound) with the tone passing dry.
function waitMs(ms) {
    const until = Date.now() + ms;
    while (Date.now() < until)
        kvn.sleep(Math.min(100, until - Date.now()));
}
const dump = () => JSON.parse(kvn.hook("vstDump", ""));
waitFor(() => show().inputs.some(i => i.title === "Tone" && i.audio.plugins.length === 1), 10000,
        "the Last Preset back with its plug-in");
const tone = show().inputs.filter(i => i.title === "Tone")[0].key;
const slot = () => dump().instances.filter(i => i.owner === tone)[0];
const title = "VST3 Plug-ins Held";
waitFor(() => kvn.windows().split("|").indexOf(title) >= 0, 5000, "the question");
const asked = kvn.widgetTexts(title);
expectTrue(asked.indexOf("KvnSegv") >= 0 && asked.indexOf("Run it again?") >= 0, "the question: " + asked);
expectEqual(slot().running, false, "the plug-in not loaded");
expectEqual(slot().held, true, "the slot held");

expectEqual(kvn.exec("AudioMixerShowHide"), "", "AudioMixerShowHide");
const said = "QLabel: VST3: KvnSegv held after a crash";
waitFor(() => kvn.widgetTexts("").split("\n").indexOf(said) >= 0, 5000, "the Tone strip's notice");

kvn.exec("Play", tone);
const level = () => Number(kvn.postMeters(tone).split(",")[0]);
waitFor(() => level() > 0.05, 5000, "the tone on its meters, dry");
const readings = [];
for (let i = 0; i < 12; ++i) {
    waitMs(1000);
    readings.push(level());
}
expectTrue(readings.every(r => r > 0.05), "12 s of the tone: " + readings.join(" "));
expectEqual(kvn.click(title, "Keep Held"), true, "Keep Held");
waitFor(() => kvn.windows().split("|").indexOf(title) < 0, 3000, "the question answered");
expectEqual(slot().running, false, "still held");
"crash hold ok";
