// The Channel Mixer, Channel Matrix and Plugins pages of an input ("Six", a
// six-channel file with a -20 dBFS tone on channel 3 only) while the master
// is recorded to a WAV: channel 3 routed to Master L by one matrix cell and
// back by the "Default" preset, a fader's call, the solo on the headphones,
// and the plug-in chain edited with a scripted host. audio_channels.check.sh
// measures the WAV's slices per channel; jq reads the saved preset.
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
function clickAt(title, r) {
    kvn.mouse(title, Math.round(r.x + r.w / 2), Math.round(r.y + r.h / 2), "click");
}
function headphones() {
    return Number(kvn.postMeters("headphones").split(",")[0]);
}
function windowOpen(title) {
    return kvn.windows().split("|").indexOf(title) >= 0;
}

// What deferred code reads inside the modal dialogs.
var probe = {};
const six = "Audio Settings - Six";
const work = kvn.readFile("work-folder.txt");
const key = kvn.addInput("AudioFile", JSON.stringify({path: work + "/six.wav"}));
kvn.patchInput(key, JSON.stringify({title: "Six", loop: true, audio: {autoMix: false}}));
waitFor(() => input(key).duration > 1000, 5000, "the file's report");
kvn.exec("Play", key);
waitFor(() => input(key).audioSourceChannels === 6, 5000, "six source channels");
waitFor(() => Number(kvn.channelMeters(key, 6).split(",")[2]) > 0.05, 5000, "the tone on channel 3's meter");

kvn.openAudioSettings(key);
waitFor(() => windowOpen(six), 3000, "the window");

// The Channel Mixer: six faders and the help text for more than two channels.
expectEqual(kvn.selectTab(six, "Channel Mixer"), true, "the Channel Mixer");
waitMs(200);
const faders = rects(six, "VFader");
expectEqual(faders.length, 6, "the faders");
const texts = kvn.widgetTexts(six);
if (texts.indexOf("One fader per source channel (this source has 6). Channels 1 + 2 are the input's stereo pair") < 0)
    throw new Error("the help text: " + texts);

// The master recorded while the matrix changes.
kvn.updateSettings(JSON.stringify({ext: {audioRecorder: {
    tracks: [{name: "", source: "Master", inputs: [], enabled: true}], folder: "take"}}}));
expectEqual(kvn.exec("StartAudioRecording"), "", "the recording");
const began = Date.now();
function slice(name, ms) {
    const from = Date.now() - began;
    waitMs(ms);
    kvn.log("slice " + name + " " + from + " " + (Date.now() - began));
}
slice("unrouted", 1500);

expectEqual(kvn.selectTab(six, "Channel Matrix"), true, "the Channel Matrix");
waitMs(200);
// 30 px wide; the rows may give a pixel or two of their 16 to fit the page.
expectEqual(rects(six, "Btn").filter(r => r.w === 30 && r.h >= 14 && r.h <= 16).length, 18 * 6, "the matrix cells");
clickAt(six, rect(six, "matrixCell_0_3"));  // Master L, channel 3
expectEqual(input(key).audio.matrixPreset, "Current", "the preset after a cell");
expectEqual(input(key).audio.matrix.length, 18, "the matrix rows");
expectEqual(input(key).audio.matrix[0][2], 1, "Master L takes channel 3");
waitMs(200);
slice("routed", 1500);
expectEqual(kvn.pickCombo(six, 0, 1), true, "the Default preset");
waitFor(() => input(key).audio.matrixPreset === "Default", 2000, "the Default preset stored");
waitMs(200);
slice("default", 1500);
expectEqual(kvn.exec("StopAudioRecording"), "", "stopping the recording");

expectEqual(kvn.selectTab(six, "Channel Mixer"), true, "the Channel Mixer again");
waitMs(200);
// "S" on channel 3: its warn state, the channel alone on the headphones.
expectEqual(headphones() < 0.01, true, "the headphones before the solo (channel 3 is not routed)");
clickAt(six, rect(six, "channelSolo3"));
waitFor(() => kvn.widgetProperty(six, "channelSolo3", "warn") === "true", 2000, "the solo button's warn state");
expectEqual(kvn.widgetProperty(six, "channelSolo4", "warn") !== "true", true, "channel 4's button not marked");
waitFor(() => headphones() > 0.09, 3000, "channel 3 (-20 dBFS) on the headphones");

// Fader 3 dragged to 50.
kvn.hook("calls.record");
const f3 = rects(six, "VFader")[2];
kvn.drag(six, f3.x + f3.w / 2, f3.y + 6, f3.x + f3.w / 2, f3.y + 6 + (f3.h - 12) / 2, 6);
const calls = JSON.parse(kvn.hook("calls")).filter(c => c.Function === "SetVolumeChannelMixer");
expectEqual(calls.length > 0 && calls[calls.length - 1].Value, "3,50.0", "fader 3's last call");
expectEqual(input(key).audio.channelMixer[2], 50, "channel 3's stored level");
// Fader 50 is (50 / 100)^4 of the level: what the solo hears follows it.
waitFor(() => headphones() < 0.008 && headphones() > 0.005, 3000, "the soloed channel at fader 50");

// Closing the window ends the listen.
expectEqual(kvn.clickButton(six, "Close"), true, "closing the window");
waitFor(() => !windowOpen(six), 3000, "the window closed");
waitFor(() => headphones() < 0.0005, 3000, "the listen ended with the window");

// Plug-ins through the scripted host.
const host = JSON.stringify({plugins: [
    {name: "Kvn Test Gain", vendor: "Kavren", path: "/usr/lib/vst3/kvn-test.vst3", uid: "4B564E31000000000000000000000001"},
    {name: "Kvn Test Delay", vendor: "", path: "/usr/lib/vst3/kvn-test.vst3", uid: "4B564E31000000000000000000000002"}]});
expectEqual(JSON.parse(kvn.hook("audiomixer.plugins", host)).rescans, 0, "the scripted host");
kvn.openAudioSettings(key);
waitFor(() => windowOpen(six), 3000, "the window again");
expectEqual(kvn.selectTab(six, "Plugins"), true, "the Plugins page");
waitMs(200);
const chain = () => input(key).audio.plugins;
function addPlugin(item) {
    whenWindow("Add Plugin", 'probe.offered = kvn.widgetProperty("Add Plugin", "pluginChoice", "currentText");'
                             + 'kvn.pickCombo("Add Plugin", 1, ' + item + ')');
    kvn.answerModal("OK", 25000);
    expectEqual(kvn.clickTip(six, "Add Plugin"), true, "Add Plugin");
}
addPlugin(0);
waitFor(() => chain().length === 1, 3000, "the added plug-in");
expectEqual(probe.offered, "Kvn Test Gain (Kavren)", "the first plug-in offered");
const added = chain()[0];
expectEqual([added.name, added.uid, added.enabled, added.state].join("|"),
            "Kvn Test Gain|4B564E31000000000000000000000001|true|", "the added slot");
if (!/^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/.test(added.id))
    throw new Error("the slot's id " + added.id);
const editors = () => JSON.parse(kvn.hook("audiomixer.plugins", "")).editors;
expectEqual(editors().length, 1, "the editor opened once");
expectEqual(editors()[0].id, added.id, "the editor of the new slot");
expectEqual(kvn.listItems(six), "Kvn Test Gain", "the list");
expectEqual(kvn.exec("SavePreset", "", "plugins.kavr"), "", "SavePreset");
const inPreset = '.state.inputs[] | select(.key == "' + key + '") | .audio.plugins[0]';
kvn.log("expect-jq plugins.kavr " + inPreset + ' | .id == "' + added.id + '" and .uid == "' + added.uid
        + '" and .enabled == true and .state == ""');

addPlugin(1);
waitFor(() => chain().length === 2, 3000, "the second plug-in");
expectEqual(chain()[1].name, "Kvn Test Delay", "the second slot");
expectEqual(chain()[0].id !== chain()[1].id, true, "two ids");
// Move up, uncheck, move down, remove: each on the right slot.
const names = () => chain().map(p => p.name + (p.enabled ? "" : "-")).join(",");
const row = text => {
    const [x, y] = kvn.listItemAt(six, text).split(",").map(Number);
    kvn.mouse(six, x, y, "click");
};
row("Kvn Test Delay");
expectEqual(kvn.clickTip(six, "Move up"), true, "Move up");
expectEqual(names(), "Kvn Test Delay,Kvn Test Gain", "moved up");
expectEqual(kvn.listItems(six), "*Kvn Test Delay|Kvn Test Gain", "the moved row stays current");
const list = rect(six, "QListWidget");
const [, delayY] = kvn.listItemAt(six, "Kvn Test Delay").split(",").map(Number);
kvn.mouse(six, list.x + 11, delayY, "click");  // on its check box
expectEqual(names(), "Kvn Test Delay-,Kvn Test Gain", "unchecked");
expectEqual(kvn.clickTip(six, "Move down"), true, "Move down");
expectEqual(names(), "Kvn Test Gain,Kvn Test Delay-", "moved down");
row("Kvn Test Gain");
expectEqual(kvn.clickTip(six, "Remove"), true, "Remove");
expectEqual(names(), "Kvn Test Delay-", "removed");

// Without a list: "No VST3 plugins found" and OK disabled; Rescan's toast.
kvn.hook("audiomixer.plugins", "off");
whenWindow("Add Plugin", 'probe.empty = [kvn.widgetProperty("Add Plugin", "pluginChoice", "currentText"),'
                         + 'kvn.widgetProperty("Add Plugin", "pluginOk", "enabled")].join("|")');
kvn.answerModal("Cancel", 25000);
expectEqual(kvn.clickTip(six, "Add Plugin"), true, "Add Plugin without plug-ins");
expectEqual(probe.empty, "No VST3 plugins found|false", "the dialog without plug-ins");
expectEqual(chain().length, 1, "Cancel adds nothing");
kvn.hook("audiomixer.plugins", host);
kvn.answerModal("Rescan", 400);
expectEqual(kvn.clickTip(six, "Add Plugin"), true, "Add Plugin for Rescan");
waitFor(() => kvn.windows().indexOf("Rescanning VST3 plugins…") >= 0, 2000, "the rescan toast: " + kvn.windows());
expectEqual(JSON.parse(kvn.hook("audiomixer.plugins", "")).rescans, 1, "one rescan");
expectEqual(chain().length, 1, "a rescan adds nothing");
"audio channels ok";
