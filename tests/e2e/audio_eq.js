// The EQ page of an input ("Tone", a looping 20 s 1 kHz sine at -12 dBFS) driven
// with the mouse on its graph while the master is recorded to a WAV: a bell
// added by a double-click, a Low Cut steepened by the wheel and dragged up
// to 4 kHz, a band deleted from the graph's menu. The script logs the WAV's
// slices and the grabs to judge; audio_eq.check.sh measures the slices with
// ffmpeg's astats and finds the post-EQ spectrum's peak column in a grab;
// the information box is read by tesseract (expect-text).
function waitMs(ms) {  // kvn.sleep alone may come back early
    const until = Date.now() + ms;
    while (Date.now() < until)
        kvn.sleep(Math.min(100, until - Date.now()));
}
function input(key) {
    return JSON.parse(kvn.state()).inputs.filter(i => i.key === key)[0];
}
function rect(title, name) {
    const r = kvn.widgetRect(title, name);
    if (!r)
        throw new Error("no " + name + " in " + title);
    const [x, y, w, h] = r.split(",").map(Number);
    return {x, y, w, h};
}

const tone = "Audio Settings - Tone";
const work = kvn.readFile("work-folder.txt");
const key = kvn.addInput("AudioFile", JSON.stringify({path: work + "/tone.wav"}));
kvn.patchInput(key, JSON.stringify({title: "Tone", loop: true, audio: {autoMix: false}}));
waitFor(() => input(key).duration > 1000, 5000, "the tone's report");
kvn.exec("Play", key);
waitFor(() => Number(kvn.postMeters(key).split(",")[0]) > 0.2, 5000, "the tone on the input's meters");

kvn.openAudioSettings(key);
waitFor(() => kvn.windows().split("|").indexOf(tone) >= 0, 3000, "the window");
expectEqual(kvn.selectTab(tone, "EQ"), true, "the EQ page");
waitMs(300);

// The graph's mapping (its plot is (36, 8, w - 66, h - 28), ±24 dB).
const graph = rect(tone, "EqGraph");
const plot = {x: graph.x + 36, y: graph.y + 8, w: graph.w - 66, h: graph.h - 28};
const freqToX = f => plot.x + plot.w * Math.log10(Math.min(Math.max(f, 20), 20000) / 20) / 3;
const dbToY = (db, range) => plot.y + plot.h / 2 - (db / (range || 24)) * plot.h / 2;
function doubleClick(x, y) {
    kvn.mouse(tone, Math.round(x), Math.round(y), "dblclick");
    kvn.mouse(tone, Math.round(x), Math.round(y), "release");
}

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

// A double-click at 1 kHz, -6 dB: a bell there, the equaliser on.
expectEqual(kvn.widgetProperty(tone, "eqEnable", "checked"), "false", "Enable EQ before");
doubleClick(freqToX(1000), dbToY(-6));
const eq = () => input(key).audio.eq;
expectEqual(eq().bands.length, 1, "the added band");
expectEqual(eq().enabled, true, "the equaliser on");
expectEqual(kvn.widgetProperty(tone, "eqEnable", "checked"), "true", "Enable EQ ticked");
const bell = eq().bands[0];
// Whole pixels: the frequency is that of the pixel nearest 1 kHz.
expectEqual([bell.type, bell.gain, bell.q].join(" "), "Bell -6 1", "the bell");
if (Math.abs(bell.freq - 1000) > 5)
    throw new Error("the bell at " + bell.freq + " Hz");
waitMs(200);
expectEqual(kvn.snapshotWindow(tone, "bell.png"), true, "the bell's grab");
const hx = Math.round(freqToX(1000)), hy = Math.round(dbToY(-6));
// Its information box, "Bell  1.00k Hz  -6.0 dB  Q 1.00": tesseract reads the
// 11 px "1.00k" as "1:00k" or "100k", so the frequency is judged from the
// stored band above and the box by the rest of its text.
const box = [hx - 100, hy - 30, 200, 18].join(",");
kvn.log("expect-text bell.png " + box + " Bell");
kvn.log("expect-text bell.png " + box + " Hz -6.0 dB");
kvn.log("expect-text bell.png " + box + " Q 1.00");
waitMs(200);
slice("bell", 1500);

expectEqual(kvn.click(tone, "Enable EQ"), true, "Enable EQ off");
expectEqual(eq().enabled, false, "the equaliser off");
waitMs(200);
slice("eqoff", 1500);
expectEqual(kvn.click(tone, "Enable EQ"), true, "Enable EQ on");

// The bell deleted from its menu ("Delete Band").
kvn.capturePopup("", 400, "Delete Band");
kvn.mouse(tone, hx, hy, "right");
waitFor(() => eq().bands.length === 0, 3000, "the bell deleted");

// A Low Cut at 25 Hz: three wheel notches up (12 -> 18 -> 24 -> 36 dB/oct)
// and a fourth to 48, then dragged to 4 kHz.
const cx = Math.round(freqToX(25)), cy = Math.round(dbToY(0));
doubleClick(cx, cy);
expectEqual(eq().bands.length, 1, "the Low Cut");
expectEqual([eq().bands[0].type, eq().bands[0].freq, eq().bands[0].slope].join(" "), "LowCut 25 12", "the Low Cut");
for (let i = 0; i < 3; ++i)
    kvn.wheel(tone, cx, cy, 120);
expectEqual(eq().bands[0].slope, 36, "three notches up");
kvn.wheel(tone, cx, cy, 120);
expectEqual(eq().bands[0].slope, 48, "four notches up");
kvn.wheel(tone, cx, cy, 120);
expectEqual(eq().bands[0].slope, 48, "no steeper than 48");
kvn.drag(tone, cx, cy, Math.round(freqToX(4000)), cy, 10);
if (Math.abs(eq().bands[0].freq - 4000) > 60)
    throw new Error("the Low Cut dragged to " + eq().bands[0].freq);
waitMs(200);
slice("lowcut", 1500);

// Deleted from its menu again: the level comes back.
kvn.capturePopup("", 400, "Delete Band");
kvn.mouse(tone, Math.round(freqToX(eq().bands[0].freq)), cy, "right");
waitFor(() => eq().bands.length === 0, 3000, "the Low Cut deleted");
waitMs(200);
slice("deleted", 1500);
expectEqual(kvn.exec("StopAudioRecording"), "", "stopping the recording");

// The post-EQ spectrum's fill peaks at the 1 kHz column.
waitMs(300);
expectEqual(kvn.snapshotWindow(tone, "spectrum.png"), true, "the spectrum's grab");
kvn.log("spectrum spectrum.png " + [plot.x, plot.y, plot.w, plot.h].join(" ") + " " + Math.round(freqToX(1000)));
"audio eq ok";
