// The Audio Settings window of an input ("Tone", a looping 1 kHz sine at
// -12 dBFS), the master and bus C, driven through its controls while the
// master is recorded to a WAV. The script logs the WAV's slices and the
// pixels and texts to judge; audio_settings.check.sh measures the slices
// with ffmpeg's astats, reads the Post readout with tesseract and the saved
// settings and preset with jq.
function waitMs(ms) {  // kvn.sleep alone may come back early
    const until = Date.now() + ms;
    while (Date.now() < until)
        kvn.sleep(Math.min(100, until - Date.now()));
}
function input(key) {
    return JSON.parse(kvn.state()).inputs.filter(i => i.key === key)[0];
}
function audioState() {
    return JSON.parse(kvn.state()).audio;
}
function rect(title, name) {
    const r = kvn.widgetRect(title, name);
    if (!r)
        throw new Error("no " + name + " in " + title);
    const [x, y, w, h] = r.split(",").map(Number);
    return {x, y, w, h};
}
function snapshot(title, png) {
    expectEqual(kvn.snapshotWindow(title, png), true, "the snapshot " + png);
}
function expectPixel(png, x, y, colour, tolerance) {
    kvn.log("expect-pixel " + png + " " + Math.round(x) + "," + Math.round(y) + " " + colour + " " + tolerance);
}
// The tab titles of a window, in order.
function pages(title) {
    const lines = kvn.dumpWidgets(title, 8).split("\n");
    const at = lines.findIndex(l => l.indexOf("'tabColumn'") >= 0);
    if (at < 0)
        return [];
    const indent = lines[at].search(/\S/);
    const out = [];
    for (let i = at + 1; i < lines.length && lines[i].search(/\S/) > indent; ++i) {
        const m = /^\s*QPushButton '([^']*)'/.exec(lines[i]);
        if (m)
            out.push(m[1]);
    }
    return out;
}
function audioWindows() {
    return kvn.windows().split("|").filter(t => t.indexOf("Audio Settings") === 0).sort();
}

const tone = "Audio Settings - Tone";
const master = "Audio Settings - Master";
const busC = "Audio Settings - Bus C";
const work = kvn.readFile("work-folder.txt");

const key = kvn.addInput("AudioFile", JSON.stringify({path: work + "/tone.wav"}));
kvn.patchInput(key, JSON.stringify({title: "Tone", loop: true, audio: {autoMix: false}}));
waitFor(() => input(key).duration > 1000, 5000, "the tone's report");
kvn.exec("Play", key);
waitFor(() => Number(kvn.postMeters(key).split(",")[0]) > 0.2, 5000, "the tone on the input's meters");

// Opening: one window per strip, nothing for keys that name none.
kvn.openAudioSettings(key);
kvn.openAudioSettings("master");
kvn.openAudioSettings("bus:C");
["nope", "", "bus:", "bus:Z", "BUS:A"].forEach(k => kvn.openAudioSettings(k));
waitFor(() => audioWindows().length === 3, 3000, "three windows");
expectEqual(audioWindows().join("|"), [busC, master, tone].join("|"), "the windows");
expectEqual(pages(tone).join(","), "General,Plugins,EQ,Compressor,Noise Gate,Channel Mixer,Channel Matrix,Bus Mixer",
            "the input's pages");
expectEqual(pages(master).join(","), "General,Plugins,EQ,Compressor,Noise Gate", "the master's pages");
expectEqual(pages(busC).join(","), "General,Plugins,EQ,Compressor,Noise Gate", "bus C's pages");
kvn.openAudioSettings(key);
expectEqual(audioWindows().length, 3, "windows after opening the input again");
waitFor(() => kvn.activeWindow() === tone, 3000, "the input's window raised");

// The meter block: Post in the normal colours up to -12 dB, Pre in the
// alternate ones, the readout "-12.0" (tesseract, in the check).
waitMs(500);
snapshot(tone, "tone-meters.png");
const meters = rect(tone, "MeterBlock");
const rowOf = (block, db) => block.y + block.h - 22 - Math.trunc((block.h - 44) * Math.pow(10, db / 80));
const postX = meters.x + 46 + 4 + 7, preX = meters.x + 2 + 4 + 7;
expectPixel("tone-meters.png", postX, rowOf(meters, -15), "#00FF00", 8);
expectPixel("tone-meters.png", postX + 18, rowOf(meters, -15), "#00FF00", 8);
expectPixel("tone-meters.png", postX, rowOf(meters, -11) - 2, "#000000", 8);
expectPixel("tone-meters.png", preX, rowOf(meters, -15), "#00FFFF", 8);
expectPixel("tone-meters.png", preX, rowOf(meters, -11) - 2, "#000000", 8);
kvn.log("ocr tone-meters.png " + [meters.x + 46, meters.y + meters.h - 22 + 3, 40, 14].join(",") + " -12.0");

// The master recorded while the controls change it; each slice is logged.
kvn.updateSettings(JSON.stringify({ext: {audioRecorder: {
    tracks: [{name: "", source: "Master", inputs: [], enabled: true}], folder: "take"}}}));
expectEqual(kvn.exec("StartAudioRecording"), "", "the recording");
const began = Date.now();
function slice(name, ms) {
    const from = Date.now() - began;
    waitMs(ms);
    kvn.log("slice " + name + " " + from + " " + (Date.now() - began));
}
slice("plain", 1500);

expectEqual(kvn.typeInto(tone, "0.0 dB", "6"), true, "typing the gain");
expectEqual(input(key).audio.gainDb, 6, "the stored gain");
slice("gain6", 1500);
expectEqual(kvn.typeInto(tone, "6.0 dB", "0"), true, "typing the gain back");
expectEqual(input(key).audio.gainDb, 0, "the gain back at 0");

// The compressor: the threshold knob dragged down 27 px (to about -20 dB) and
// the release up to its end (2.5 s, so that the detector holds the tone's
// peaks between them), then on.
kvn.selectTab(tone, "Compressor");
waitMs(200);
const knobs = rects(tone, "ParamKnob");
expectEqual(knobs.length, 9, "the compressor's knobs");
kvn.drag(tone, knobs[0].x + 33, knobs[0].y + 30, knobs[0].x + 33, knobs[0].y + 57, 9);
kvn.drag(tone, knobs[4].x + 33, knobs[4].y + 30, knobs[4].x + 33, knobs[4].y + 30 - 170, 10);
expectEqual(input(key).audio.compressor.release, 2500, "the release dragged to its end");
expectEqual(input(key).audio.compressor.enabled, false, "the compressor before it is enabled");
expectEqual(kvn.click(tone, "Enable Compressor"), true, "Enable Compressor");
const compressor = input(key).audio.compressor;
expectEqual(compressor.enabled, true, "the compressor on");
expectEqual(compressor.ratio, 4, "the ratio a first enable stores");
if (Math.abs(compressor.threshold + 20) > 0.5)
    throw new Error("the dragged threshold " + compressor.threshold);
kvn.log("compressor " + [compressor.threshold, compressor.ratio, compressor.knee, compressor.range].join(" "));
waitMs(300);
slice("compressed", 1500);
expectEqual(kvn.click(tone, "Enable Compressor"), true, "Enable Compressor off");
expectEqual(input(key).audio.compressor.enabled, false, "the compressor off");

// The gate: on, its threshold dragged above the tone; the indicator red, grey when off.
kvn.selectTab(tone, "Noise Gate");
waitMs(200);
expectEqual(kvn.click(tone, "Enable Noise Gate"), true, "Enable Noise Gate");
const gateKnobs = rects(tone, "ParamKnob");
expectEqual(gateKnobs.length, 5, "the gate's knobs");
kvn.drag(tone, gateKnobs[0].x + 33, gateKnobs[0].y + 30, gateKnobs[0].x + 33, gateKnobs[0].y + 30 - 150, 10);
if (!(input(key).audio.gate.threshold > -10))
    throw new Error("the dragged gate threshold " + input(key).audio.gate.threshold);
waitMs(1800);  // the gate's release (150 ms) takes some 1.4 s down to its range
slice("gated", 1200);
snapshot(tone, "gate-shut.png");
const lamp = rect(tone, "gateIndicator");
expectPixel("gate-shut.png", lamp.x + 7, lamp.y + 7, "#C0392B", 12);
expectEqual(kvn.click(tone, "Enable Noise Gate"), true, "Enable Noise Gate off");
waitMs(300);
snapshot(tone, "gate-off.png");
expectPixel("gate-off.png", lamp.x + 7, lamp.y + 7, "#3A4048", 12);

// The master's test signal replaces the mix, muted or not; Off gives the
// mix back. A muted master draws its Post bars in the alternate colours.
waitMs(300);
expectEqual(kvn.pickCombo(master, 1, 1), true, "the master's test signal");
waitMs(400);
snapshot(master, "test-signal.png");
const combo = rect(master, "testTone");
expectPixel("test-signal.png", combo.x + 6, combo.y + combo.h / 2, "#8B6D00", 16);
const masterMeters = rect(master, "MeterBlock");
const masterPostX = masterMeters.x + 46 + 4 + 7;
expectPixel("test-signal.png", masterPostX, rowOf(masterMeters, -24), "#00C000", 8);
expectEqual(kvn.exec("MasterAudio"), "", "MasterAudio");
expectEqual(audioState().master.muted, true, "the master muted");
waitMs(400);
snapshot(master, "master-muted.png");
expectPixel("master-muted.png", masterPostX, rowOf(masterMeters, -24), "#00C0C0", 8);
slice("testsignal", 1500);
expectEqual(kvn.exec("MasterAudio"), "", "MasterAudio again");
expectEqual(kvn.pickCombo(master, 1, 0), true, "the test signal off");
waitMs(400);
snapshot(master, "test-signal-off.png");
expectPixel("test-signal-off.png", combo.x + 6, combo.y + combo.h / 2, "#CFCFCF", 24);
slice("restored", 1500);
const stopped = Date.now() - began;
expectEqual(kvn.exec("StopAudioRecording"), "", "stopping the recording");
kvn.log("recording ran " + stopped + " ms");

// Bus C's device reaches the settings and enables its column in the input's Bus Mixer.
expectEqual(kvn.pickCombo(busC, 0, 3), true, "bus C's device");
expectEqual(JSON.parse(kvn.settings()).audioOutputs.buses.C.device, "Null Output", "bus C's stored device");
kvn.updateSettings(JSON.stringify({audioOutputs: {buses: {A: {device: "Enabled"}}}}));
expectEqual(kvn.clickButton(tone, "Close"), true, "closing the input's window");
waitFor(() => audioWindows().indexOf(tone) < 0, 3000, "the input's window closed");
kvn.openAudioSettings(key);
waitFor(() => audioWindows().indexOf(tone) >= 0, 3000, "the input's window again");
kvn.selectTab(tone, "Bus Mixer");
waitMs(200);
expectEqual(input(key).audio.buses.C, false, "the input off bus C");
kvn.clickButton(tone, "C");
kvn.clickButton(tone, "D");
waitMs(100);
expectEqual(input(key).audio.buses.C, true, "the enabled C button routes the input");
expectEqual(input(key).audio.buses.D, false, "the disabled D button does nothing");
kvn.hook("calls.record");
const faders = rects(tone, "VFader");
expectEqual(faders.length, 8, "the Bus Mixer's faders");
const a = faders[1];
kvn.drag(tone, a.x + a.w / 2, a.y + 6, a.x + a.w / 2, a.y + 58, 4);
const calls = JSON.parse(kvn.hook("calls")).filter(c => c.Function === "SetVolumeBusMixer");
expectEqual(calls.length > 0 && calls[calls.length - 1].Value, "A,75.0", "the A fader's last call");

// Bus C renamed (trimmed) and coloured with "Other…" in Qt's own colour dialog.
expectEqual(kvn.typeInto(busC, "", "  Tone Bus  "), true, "naming bus C");
expectEqual(audioState().buses.C.name, "Tone Bus", "the trimmed name");
waitFor(() => audioWindows().indexOf(busC + " (Tone Bus)") >= 0, 2000, "the renamed window");
const renamed = busC + " (Tone Bus)";
kvn.capturePopup("", 0, "Other");  // once the Colour button's menu is up
// Typed as soon as the dialog is up; its OK waits for that step, due before it.
kvn.when('kvn.windows().split("|").indexOf("Strip Colour") >= 0',
         'kvn.typeInto("Strip Colour", "#006400", "#12ab34")', "", 1500);
kvn.answerModal("OK", 1600);
expectEqual(kvn.clickButton(renamed, "Colour"), true, "the Colour button");
waitFor(() => audioState().buses.C.colour === "#12AB34", 3000, "the chosen colour");
// The input removed under its window: the window stays, its controls change nothing.
kvn.selectTab(tone, "General");
expectEqual(kvn.exec("RemoveInput", key), "", "removing the input");
waitMs(200);
expectEqual(audioWindows().indexOf(tone) >= 0, true, "the window of the removed input");
expectEqual(kvn.typeInto(tone, "0.0 dB", "5"), true, "typing a gain for the removed input");
expectEqual(audioState().fx[key], undefined, "a chain for the removed input's key");
expectEqual(kvn.exec("SavePreset", "", "audio.kavr"), "", "SavePreset");
waitMs(600);  // settings.json is written 400 ms after a change
"audio settings ok";
