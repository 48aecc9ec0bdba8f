// The Settings window's Display, Outputs and External Output pages and the
// two output dialogs, driven like an operator on a display of two monitors:
// Fullscreen 1 chosen onto monitor 2 and its levels changed live, cancelled
// and kept (the watcher, settings_outputs.watch.sh, grabs monitor 2 with
// ffmpeg's x11grab); Output 2 sent over SRT to the srt peer through its
// Output Settings dialog, after a round whose Cancel must leave
// settings.json as it was; MultiView 1 customised to "3 x 3"; External 1
// with a keying fake device and the streaming profile's size. Judged after
// the run: the grabs' and the MultiView's pixels, ffprobe on the peer's
// recording, jq and cmp on copies of settings.json (settings_outputs.check.sh).
// screen: 3840x1080 2
// peers: srt
// env: KVN_OUTPUTS_STATS=1
function expectOk(answer, what) { expectEqual(answer, "ok", what); }
function waitFor(test, ms, what) {
    for (var t = 0; t < ms; t += 100) {
        if (test())
            return;
        kvn.sleep(100);
    }
    throw new Error("waited in vain for " + what + "; log: " + kvn.hook("outputs.log"));
}
var W = "Settings";
function settingsOpen() { return kvn.windows().split("|").indexOf(W) >= 0; }
function closeSettings(button) {
    expectEqual(kvn.clickButton(W, button), true, button);
    waitFor(function () { return !settingsOpen(); }, 3000, "the window to close by " + button);
}
function copySettings(name) { expectOk(kvn.hook("settings.copyFile", name), "a copy of settings.json as " + name); }
function stored() { return JSON.parse(kvn.settings()); }
function combo(name) {
    var answer = kvn.hook("settings.combo", W + "|" + name).split("\t");
    return {current: answer[0], items: answer.length > 1 ? answer[1].split("|") : []};
}
// A frame begun after the change presented, then monitor 2 grabbed from
// outside once it shows the colour at the point (judged after the run).
function grab(name, point, colour, tolerance) {
    presentedAfterNow("the change before " + name);
    grabShowing(name, point, colour, tolerance);
}
// Monitor 2's centre in the grabs (the window covers the monitor), and a
// point the Settings window, opened in the middle of monitor 2, leaves free.
var centre = "960,540";
var aside = "100,900";

// Lists are patched whole: each is read, changed and written back.
function patchEntry(section, list, index, patch) {
    var entries = stored()[section][list];
    for (var key in patch)
        entries[index][key] = patch[key];
    var change = {};
    change[section] = {};
    change[section][list] = entries;
    kvn.updateSettings(JSON.stringify(change));
}
kvn.updateSettings(JSON.stringify({display: {outputSize: "640x360", frameRate: "NTSC 29.97p"}}));
patchEntry("display", "fullscreen", 0, {display: "None", source: "Output", blackLevel: 0, whiteLevel: 255});
// A fresh show's inputs go first, so that the colours are inputs 1 to 9.
JSON.parse(kvn.state()).inputs.forEach(function (input) {
    expectEqual(kvn.exec("RemoveInput", input.key), "", "RemoveInput " + input.number);
});
var colours = ["#FF0000", "#000000", "#0000FF", "#00FF00", "#FFFF00", "#FF00FF", "#00FFFF", "#FFFFFF", "#808080"];
var keys = colours.map(function (c) { return kvn.addInput("Colour", JSON.stringify({colour: c})); });
var studio = kvn.addInput("Mix", "{}");
kvn.patchInput(studio, JSON.stringify({title: "Studio"}));
expectEqual(kvn.exec("Cut", keys[0]), "", "Cut to red");

// --- Display: Fullscreen 1 onto the second monitor ---
kvn.openSettings("display");
var display = combo("fullscreenDisplay");
expectEqual(display.items, ["None", "2"], "the displays Fullscreen 1 may choose");
expectEqual(display.current, "None", "Fullscreen 1 shows nowhere yet");
expectOk(kvn.hook("settings.pick", W + "|fullscreenDisplay|2"), "display 2 chosen");
closeSettings("OK");
expectEqual(stored().display.fullscreen[0].display, "2", "the stored display");
expectEqual(kvn.exec("FullscreenOn", "", "1"), "", "FullscreenOn 1");
waitFor(function () { return kvn.windows().indexOf("Kavren Fullscreen Output 1") >= 0; }, 5000, "the window");
grab("red", centre, "#FF0000", 8);

// --- Display: levels live, cancelled, then kept ---
expectEqual(kvn.exec("Cut", keys[1]), "", "Cut to black");
kvn.openSettings("display");
expectEqual(kvn.click(W, "16-235"), true, "16-235");
expectEqual(stored().display.fullscreen[0].blackLevel, 16, "the level stored at once");
grab("live16", aside, "#101010", 2);
// Still stored when grabbed: a grab of level 0 then tells a write that
// put it back from a screen that did not take it.
expectEqual(stored().display.fullscreen[0].blackLevel, 16, "the level still stored at the grab");
closeSettings("Cancel");
expectEqual(stored().display.fullscreen[0].blackLevel, 0, "Cancel brought the level back");
grab("cancelled", aside, "#000000", 2);
kvn.openSettings("display");
expectEqual(kvn.click(W, "16-235"), true, "16-235 again");
closeSettings("OK");
grab("kept16", aside, "#101010", 2);
copySettings("levels.json");
expectEqual(kvn.exec("FullscreenOff", "", "1"), "", "FullscreenOff");

// --- Outputs: the Mix's source item; a dialog's OK cancelled with the window ---
kvn.openSettings("outputs");
var sources = combo("outputSource1").items;
if (sources.indexOf("Mix 2 - Studio") < 0)
    throw new Error("no Mix item among " + sources.join(", "));
copySettings("before-cancel.json");
whenWindow("Output Settings", "kvn.hook('settings.pick', 'Output Settings|outputSource|Input3');" +
                              "kvn.click('Output Settings', 'Enable SRT'); kvn.clickButton('Output Settings', 'OK')");
expectOk(kvn.hook("settings.clickNamed", W + "|outputSettings2"), "Output 2's gear");
expectEqual(combo("outputSource2").current, "3 " + JSON.parse(kvn.state()).inputs[2].title, "the copy's source");
closeSettings("Cancel");
copySettings("after-cancel.json");

// --- Outputs: Output 3's passphrase, Output 2 over SRT to the peer ---
var peers = JSON.parse(kvn.readFile("peers.json"));
kvn.openSettings("outputs");
// The SRT fields take typing only while "Enable SRT" is ticked.
whenWindow("Output Settings", "kvn.click('Output Settings', 'Enable SRT');" +
                              "kvn.hook('settings.type', 'Output Settings|srtHostname|192.0.2.1');" +
                              "kvn.hook('settings.type', 'Output Settings|srtPassphrase|e2e-Pass-42');" +
                              "kvn.click('Output Settings', 'Enable SRT'); kvn.clickButton('Output Settings', 'OK')");
expectOk(kvn.hook("settings.clickNamed", W + "|outputSettings3"), "Output 3's gear");
whenWindow("Output Settings", "kvn.hook('settings.pick', 'Output Settings|outputSource|Input2');" +
                              "kvn.click('Output Settings', 'Enable SRT');" +
                              "kvn.hook('settings.type', 'Output Settings|srtHostname|127.0.0.1');" +
                              "kvn.typeInto('Output Settings', '10000', '" + peers.srt.port + "', 'tab');" +
                              "kvn.clickButton('Output Settings', 'OK')");
expectOk(kvn.hook("settings.clickNamed", W + "|outputSettings2"), "Output 2's gear");
closeSettings("OK");
var slot = stored().outputs.slots[1];
expectEqual([slot.source, slot.srt, slot.srtSettings.hostname, slot.srtSettings.port],
            ["Input2", true, "127.0.0.1", peers.srt.port], "Output 2 as stored");
expectEqual([stored().outputs.slots[2].srtSettings.passphrase, stored().outputs.slots[2].srt], ["e2e-Pass-42", false],
            "Output 3's passphrase, its SRT off");
waitFor(function () {
    var s = JSON.parse(kvn.hook("outputs.stats")).filter(function (e) { return e.kind === "srt"; });
    return s.length === 1 && s[0].sinks.length === 1 && s[0].sinks[0].bytes > 20000;  // a flat colour: some keyframes
}, 30000, "SRT Output 2 to send; stats " + kvn.hook("outputs.stats"));
copySettings("srt.json");

// --- Customise Layout of MultiView 1: "3 x 3" with inputs 1 to 9 ---
kvn.openSettings("outputs");
whenWindow("Customise Layout - MultiView 1",
           "kvn.clickTip('Customise Layout', '3 x 3'); kvn.clickButton('Customise Layout', 'OK')");
expectEqual(kvn.click(W, "Customise Layout"), true, "Customise Layout");
closeSettings("OK");
expectEqual(stored().outputs.multiView[0].slots.slice(0, 9).map(function (s) { return s.source; }),
            ["1", "2", "3", "4", "5", "6", "7", "8", "9"], "the nine positions");
// The ninth tile's grey shows once the MultiView draws the new layout.
function tileCentre(i) {
    return Math.round((i % 3 + 0.5) * 640 / 3) + "," + (Math.round((Math.floor(i / 3) + 0.5) * 360 / 3) + 6);
}
kvn.watchView("MultiView", true);
waitFor(function () {
    return kvn.viewPixels("MultiView", tileCentre(8)).split(",").every(function (c) { return Math.abs(c - 128) < 24; });
}, 10000, "the MultiView to draw the ninth input");
expectEqual(kvn.saveView("MultiView", "mv.png"), true, "the MultiView saved");
colours.forEach(function (colour, i) { kvn.log("expect-pixel mv.png " + tileCentre(i) + " " + colour + " 24"); });

// --- External 1: a keying device shows Alpha; the streaming profile's size ---
expectOk(kvn.hook("settings.fakeRenderer", "fake:1|Fake Keyer|1"), "the fake device");
var profile = {name: "E2E", quality: {width: 854, height: 480}};
kvn.updateSettings(JSON.stringify({streaming: {profiles: [profile], selectedProfile: 0}}));
patchEntry("external", "outputs", 0, {videoStreaming: true, useStreaming: true, size: "1280x720"});
kvn.openSettings("external");
expectEqual(kvn.hook("settings.visible", W + "|externalAlphaRow"), "hidden", "no Alpha row without a device");
expectEqual(kvn.click(W, "External Renderer"), true, "External Renderer");
expectOk(kvn.hook("settings.pick", W + "|externalDevice|fake:1"), "the fake device chosen");
expectEqual(kvn.hook("settings.visible", W + "|externalAlphaRow"), "shown", "the Alpha row of a keying device");
closeSettings("OK");
copySettings("external.json");
"ok";
