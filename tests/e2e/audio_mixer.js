// The Audio Mixer panel with two looping sines, "Tone A" (1 kHz) and "Tone
// B" (440 Hz), at -12 dBFS, while the master is recorded to a WAV: its
// sections and strips, the fader, speaker, solo, collapse and size, the
// detached window, the Audio Settings and Audio Engine windows it opens, and
// the Audio Bus Manager of the Tools menu. The script logs the WAV's slices
// and the pictures to judge; audio_mixer.check.sh measures the slices with
// ffmpeg, reads the Audio Engine window with tesseract and counts the
// collapsed Master's text pixels.
function waitMs(ms) {  // kvn.sleep alone may come back early
    const until = Date.now() + ms;
    while (Date.now() < until)
        kvn.sleep(Math.min(100, until - Date.now()));
}
function input(key) {
    return JSON.parse(kvn.state()).inputs.filter(i => i.key === key)[0];
}
function rects(title, name) {
    const text = kvn.widgetRects(title, name);
    if (!text)
        return [];
    return text.split(";").map(r => {
        const [x, y, w, h] = r.split(",").map(Number);
        return {x, y, w, h};
    }).sort((a, b) => a.y - b.y || a.x - b.x);
}
function inside(r, box) {
    return r.x >= box.x && r.y >= box.y && r.x + r.w <= box.x + box.w && r.y + r.h <= box.y + box.h;
}
// The buttons with tooltip `tip` in `title`, as rectangles.
function tips(title, tip) {
    const text = kvn.tipButtons(title, tip);
    if (!text)
        return [];
    return text.split(";").map(e => {
        const [x, y, w, h] = e.split(" ")[0].split(",").map(Number);
        return {x, y, w, h};
    });
}
function clickIn(title, tip, box, what) {
    const found = tips(title, tip).filter(r => inside(r, box));
    if (found.length !== 1)
        throw new Error(what + ": " + found.length + " buttons '" + tip + "'");
    const r = found[0];
    kvn.mouse(title, r.x + r.w / 2, r.y + r.h / 2, "click");
}
function rightIn(title, tip, box, what) {
    const found = tips(title, tip).filter(r => inside(r, box));
    if (found.length !== 1)
        throw new Error(what + ": " + found.length + " buttons '" + tip + "'");
    kvn.mouse(title, found[0].x + found[0].w / 2, found[0].y + found[0].h / 2, "right");
}
function snapshot(title, png) {
    expectEqual(kvn.snapshotWindow(title, png), true, "the snapshot " + png);
}
function windows() {
    return kvn.windows().split("|");
}
function lastCall(name) {
    const calls = JSON.parse(kvn.hook("calls")).filter(c => c.Function === name);
    return calls.length ? calls[calls.length - 1] : null;
}

const work = kvn.readFile("work-folder.txt");
const a = kvn.addInput("AudioFile", JSON.stringify({path: work + "/tone-a.wav"}));
const b = kvn.addInput("AudioFile", JSON.stringify({path: work + "/tone-b.wav"}));
kvn.patchInput(a, JSON.stringify({title: "Tone A", loop: true, audio: {autoMix: false}}));
kvn.patchInput(b, JSON.stringify({title: "Tone B", loop: true, audio: {autoMix: false}}));
waitFor(() => input(a).duration > 1000 && input(b).duration > 1000, 5000, "the tones' reports");
kvn.exec("Play", a);
kvn.exec("Play", b);
waitFor(() => Number(kvn.postMeters(a).split(",")[0]) > 0.2 && Number(kvn.postMeters(b).split(",")[0]) > 0.2, 5000,
        "both tones on their meters");

// The docked mixer: OUTPUTS, Master, INPUTS, Tone A, Tone B.
expectEqual(kvn.exec("AudioMixerShowHide"), "", "AudioMixerShowHide");
waitFor(() => rects("", "kvn::Strip").length === 3, 3000, "three strips");
let strips = rects("", "kvn::Strip");
let tabs = rects("", "kvn::VTab");
expectEqual(tabs.length, 2, "the section tabs");
const row = [tabs[0], strips[0], tabs[1], strips[1], strips[2]];
for (let i = 1; i < row.length; ++i)
    if (!(row[i].y === row[0].y && row[i].x > row[i - 1].x))
        throw new Error("the mixer's order at item " + i + ": " + JSON.stringify(row));
strips.forEach(s => expectEqual(s.w + "x" + s.h, "106x168", "a strip's size"));
snapshot("", "mixer.png");
[["Tone A", strips[1]], ["Tone B", strips[2]]].forEach(([name, s]) =>
    kvn.log("expect-text mixer.png " + [s.x + 16, s.y, s.w - 16, 16].join(",") + " " + name));
kvn.log("expect-text mixer.png " + [strips[0].x, strips[0].y, strips[0].w, 16].join(",") + " Master");

// Bus A on a device: its strip after the Master.
kvn.updateSettings(JSON.stringify({audioOutputs: {buses: {A: {device: "Null Output"}}}}));
waitFor(() => rects("", "kvn::Strip").length === 4, 3000, "bus A's strip");
strips = rects("", "kvn::Strip");
expectEqual(strips[1].x, strips[0].x + 109, "bus A's strip right after the Master");
const master = strips[0], stripA = strips[2], stripB = strips[3];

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

// Tone A's fader dragged from unity to the pixel nearest 73.5.
kvn.hook("calls.record");
const fader = rects("", "kvn::VFader").filter(r => inside(r, stripA))[0];
const track = fader.h - 12;
let best = 0;
for (let d = 1; d < track; ++d)
    if (Math.abs(Math.round((1 - d / track) * 1000) / 10 - 73.5) < Math.abs(Math.round((1 - best / track) * 1000) / 10 - 73.5))
        best = d;
const cx = fader.x + Math.floor(fader.w / 2);
kvn.drag("", cx, fader.y + 6, cx, fader.y + 6 + best, 6);
const volume = input(a).audio.volume;
expectEqual(lastCall("SetVolume").Value, volume.toFixed(1), "the fader's last call");
if (Math.abs(volume - 73.5) > 0.6)
    throw new Error("the fader at " + volume);
kvn.log("volume " + volume);
waitMs(300);
slice("fader", 1500);

// The Audio Bus Manager from the Tools menu: Tone B off the Master.
kvn.capturePopup("", 400, "Audio Bus Manager");
kvn.openToolsMenu();
waitFor(() => windows().indexOf("Audio Bus Manager") >= 0, 3000, "the Audio Bus Manager");
waitMs(200);
expectEqual(kvn.widgetTexts("Audio Bus Manager").indexOf("2 audio inputs") >= 0, true, "the bus manager's count");
let cells = rects("Audio Bus Manager", "kvn::Btn").filter(r => r.w === 32);
expectEqual(cells.length, 4, "the toggles of two inputs by M and A");
const cellBM = cells[2];
snapshot("Audio Bus Manager", "busmanager-on.png");
kvn.log("expect-pixel busmanager-on.png " + (cellBM.x + 8) + "," + (cellBM.y + 8) + " #006400 12");
kvn.mouse("Audio Bus Manager", cellBM.x + 16, cellBM.y + 16, "click");
expectEqual(lastCall("AudioBus").Value, "M", "the cell's call");
waitFor(() => input(b).audio.buses.M === false, 2000, "Tone B off the Master");
waitMs(300);
snapshot("Audio Bus Manager", "busmanager-off.png");
kvn.log("expect-pixel busmanager-off.png " + (cellBM.x + 8) + "," + (cellBM.y + 8) + " #293038 14");
slice("noB", 1500);

// Tone A's speaker silences it; again brings it back.
clickIn("", "Audio on / off (all buses)", stripA, "Tone A's speaker");
expectEqual(input(a).audio.muted, true, "Tone A muted");
waitMs(300);
slice("muted", 1500);
clickIn("", "Audio on / off (all buses)", stripA, "Tone A's speaker again");
expectEqual(input(a).audio.muted, false, "Tone A unmuted");
waitMs(300);
slice("unmuted", 1500);
expectEqual(kvn.exec("StopAudioRecording"), "", "stopping the recording");

// The balance dragged left of the centre: its call with two decimals.
const balance = rects("", "kvn::HBalance").filter(r => inside(r, stripA))[0];
kvn.drag("", balance.x + balance.w / 2, balance.y + 6, balance.x + Math.round(balance.w * 0.37), balance.y + 6, 4);
const pan = input(a).audio.balance;
if (!(pan < -0.1 && pan > -0.5))
    throw new Error("the balance at " + pan);
expectEqual(lastCall("SetBalance").Value, pan.toFixed(2), "the balance's call");

// Solo: a left click leaves only that input soloed, a right click adds one.
const soloTip = "Solo (AFL): listen in the headphones. Right-click to solo several inputs";
clickIn("", soloTip, stripA, "Tone A's solo");
expectEqual(kvn.exec("SavePreset", "", "solo-one.kavr"), "", "SavePreset");
rightIn("", soloTip, stripB, "Tone B's solo");
expectEqual(kvn.exec("SavePreset", "", "solo-two.kavr"), "", "SavePreset");
const tones = "[.state.inputs[]|select(.title|startswith(\"Tone\"))|.audio.solo]";
kvn.log("expect-jq solo-one.kavr " + tones + "==[true,false]");
kvn.log("expect-jq solo-two.kavr " + tones + "==[true,true]");

// A right click on a header collapses: the Master in the settings, an input in the show.
kvn.mouse("", master.x + 50, master.y + 8, "right");
waitFor(() => rects("", "kvn::Strip").some(s => s.w === 16), 2000, "the collapsed Master");
const collapsed = rects("", "kvn::Strip").filter(s => s.w === 16)[0];
expectEqual(collapsed.h, 168, "the collapsed Master's height");
snapshot("", "collapsed.png");
kvn.log("collapsed collapsed.png " + [collapsed.x, collapsed.y, collapsed.w, collapsed.h].join(","));
strips = rects("", "kvn::Strip");
const headerB = strips[strips.length - 1];
kvn.mouse("", headerB.x + 60, headerB.y + 8, "right");
expectEqual(input(b).audio.stripCollapsed, true, "Tone B collapsed");
// settings.json is written 400 ms after a change; restored below, so read now.
function savedMixer() {
    const text = kvn.readFile("data/settings.json");
    try {
        return JSON.parse(text).ext.audioMixer || {};
    } catch (e) {
        return {};  // read while it was being written
    }
}
waitFor(() => (savedMixer().collapsed || {}).M === true, 3000, "the saved collapse of the Master");

// "Restore all collapsed strips" from the panel's own menu clears both.
strips = rects("", "kvn::Strip");
const below = {x: strips[strips.length - 1].x + 30, y: strips[0].y + 175};
kvn.capturePopup("", 300, "Restore all collapsed strips");
kvn.mouse("", below.x, below.y, "menu");
waitFor(() => input(b).audio.stripCollapsed === false, 3000, "Tone B restored");
waitFor(() => rects("", "kvn::Strip").every(s => s.w === 106), 2000, "every strip expanded");
// "Large" rebuilds every strip at 143 x 227.
kvn.capturePopup("", 300, "Large");
kvn.mouse("", below.x, below.y, "menu");
waitFor(() => rects("", "kvn::Strip").every(s => s.w === 143 && s.h === 227), 3000, "large strips");
waitFor(() => savedMixer().stripSize === "Large" && JSON.stringify(savedMixer().collapsed) === "{}", 3000,
        "the saved strip size and no collapse");
kvn.log("expect-jq data/settings.json .ext.audioMixer.collapsed=={}");
kvn.log("expect-jq data/settings.json .ext.audioMixer.stripSize==\"Large\"");

// The detach button: a mixer of its own, the bottom panel empty.
expectEqual(kvn.clickTip("", "Detach the Audio Mixer into its own window"), true, "the detach button");
waitFor(() => windows().indexOf("Audio Mixer") >= 0, 3000, "the Audio Mixer window");
waitFor(() => kvn.widgetRect("", "panelLine") === "", 2000, "the bottom panel emptied");
waitFor(() => rects("Audio Mixer", "kvn::Strip").length === 4, 2000, "the detached strips");
// The main window's strips are now only the detached window's (its child).
expectEqual(rects("", "kvn::Strip").length, 4, "strips left in the main window");
const detached = rects("Audio Mixer", "kvn::Strip");

// Its gear opens Tone A's Audio Settings, the Master's info the Audio Engine.
clickIn("Audio Mixer", "Audio Settings", detached[2], "Tone A's gear");
waitFor(() => windows().indexOf("Audio Settings - Tone A") >= 0, 3000, "Tone A's Audio Settings");
clickIn("Audio Mixer", "Audio Engine", detached[0], "the Master's info button");
waitFor(() => windows().indexOf("Audio Engine") >= 0, 3000, "the Audio Engine window");
waitMs(300);
snapshot("Audio Engine", "engine-1.png");
const listBox = rects("Audio Engine", "QListWidget")[0];
kvn.log("engine engine-1.png " + [listBox.x, listBox.y, listBox.w, 60].join(","));
const form = {x: 0, y: 0, w: listBox.w + 2 * listBox.x, h: listBox.y};
const status = rects("Audio Engine", "audioEngineStatus")[0];
kvn.log("expect-text engine-1.png " + [status.x, status.y - 2, status.w, status.h + 4].join(",") + " Running");
kvn.log("expect-text engine-1.png " + [form.x, form.y, form.w, form.h].join(",") + " 48000hz");
kvn.log("expect-text engine-1.png " + [listBox.x, listBox.y, listBox.w, 60].join(",") + " Mixer");
// The window reads the engine every second: the next reading is the second grab.
const firstReading = kvn.listItems("Audio Engine");
waitFor(() => kvn.listItems("Audio Engine") !== firstReading, 3000, "the Audio Engine's next reading");
snapshot("Audio Engine", "engine-2.png");
kvn.log("engine engine-2.png " + [listBox.x, listBox.y, listBox.w, 60].join(","));

// The bus manager's filter: "Audio" keeps both, a category none; its gear opens Audio Settings.
const combo = kvn.pickCombo("Audio Bus Manager", 0, 7);
expectEqual(combo, true, "the filter Audio");
waitMs(100);
expectEqual(kvn.widgetTexts("Audio Bus Manager").indexOf("2 audio inputs") >= 0, true, "filter Audio");
expectEqual(kvn.pickCombo("Audio Bus Manager", 0, 17), true, "the filter Red");
waitMs(100);
expectEqual(kvn.widgetTexts("Audio Bus Manager").indexOf("0 audio inputs") >= 0, true, "filter Red");
expectEqual(kvn.pickCombo("Audio Bus Manager", 0, 0), true, "the filter All");
waitMs(100);
const gears = rects("Audio Bus Manager", "kvn::Btn").filter(r => r.w === 26);
expectEqual(gears.length, 2, "the rows' gears");
kvn.mouse("Audio Bus Manager", gears[1].x + 13, gears[1].y + 13, "click");
waitFor(() => windows().indexOf("Audio Settings - Tone B") >= 0, 3000, "Tone B's Audio Settings");
"audio mixer ok";
