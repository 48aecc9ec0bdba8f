// DeckLink capture on the simulated 720p50 rig of decklink_capture.setup.sh
// (ffmpeg's bars and tones). Inputs made before discovery has run start once
// the list is published; the rig's timeline takes the signal away, brings
// it back and turns it RGB; an input made with OK on the Add Input Camera
// page shows the bars with its tone, which a recording takes; 10-bit
// capture for ancillary data, the embedded channel choices, a stale device
// id, sound a card refuses and the start errors follow.
// decklink_capture.check.sh judges the snapshots, the views and the
// recording with ffmpeg.
// env: KVN_DECKLINK_SIM=rig.json
var dialog = "Input Select";
function registry() { return JSON.parse(kvn.hook("decklink.registry", "")); }
function stats(key) { return JSON.parse(kvn.sourceStats(key)); }
function pictures(key) { return stats(key).serial || 0; }
function snapshot(file, key) {
    expectEqual(kvn.hook("snapshot", "1280|" + file + "|" + input(key).number), "ok", "the snapshot " + file);
}
function meter(key, n) {
    var xml = kvn.hook("stateXml");
    var at = xml.indexOf('key="' + key + '"');
    var tag = xml.substring(xml.lastIndexOf("<input", at), xml.indexOf(">", at));
    var found = new RegExp("meterF" + n + '="([^"]*)"').exec(tag);
    return found ? parseFloat(found[1]) : 0;
}
function near(value, want, dB) { return value > 0 && Math.abs(20 * Math.log(value / want) / Math.LN10) <= dB; }
function deckLink(device, extra) {
    var source = {deviceId: "name:" + device + "#1", deviceLabel: device, resolution: "720p50",
                  params: {connection: "Default", audio: true, audioInput: "Default"}};
    for (var name in extra || {}) {
        if (name === "params")
            for (var p in extra.params) source.params[p] = extra.params[p];
        else
            source[name] = extra[name];
    }
    return kvn.addInput("DeckLink", JSON.stringify(source));
}
// What the card says of itself (its description's status items).
function cardStatus(device, id) {
    var doc = JSON.parse(kvn.hook("decklink.registry", "device:name:" + device + "#1"));
    return (doc.status || []).filter(function (item) { return item.id === id; })[0].value;
}
// A device takes one input at a time. The next input of a device is made
// at once after the removal, in the same turn: the removed input's source
// lets the device go before the new one opens it.
function remove(key) {
    expectEqual(kvn.exec("RemoveInput", key), "", "RemoveInput");
}
function signal(key) {
    var i = input(key);
    return [i.width, i.height, Math.round(i.fps * 100) / 100, i.interlaced, i.hasAudio, i.error || ""];
}
function waitSignal(key, want, what) {
    try {
        waitFor(function () { return JSON.stringify(signal(key)) === JSON.stringify(want); }, 10000, what);
    } catch (e) {
        throw new Error(e.message + ": " + JSON.stringify(signal(key)));
    }
}
function waitError(key, text) {
    waitFor(function () { return input(key).error === text; }, 10000, "'" + text + "': " + input(key).error);
}

kvn.updateSettings(JSON.stringify({
    display: {outputSize: "1280x720", frameRate: "PAL 50p"},
    recording: {folder: "rec", wavRecord: true,
                recorders: [{format: "MP4", size: "320x180", frameRate: "", bitRateMbps: 1, hwEncoder: false}]}
}));

// The timeline inputs come first: their StartStreams starts the rig's clock.
expectEqual(registry().enumerated, false, "no list before the first input");
var timeline = deckLink("Timeline", {params: {audio: false}});
var uyvy = deckLink("Timeline UYVY", {videoFormat: "UYVY", params: {audio: false}});
waitFor(function () { return pictures(timeline) > 5 && pictures(uyvy) > 5; }, 10000, "pictures once the list is there");
expectEqual(signal(timeline), [1280, 720, 50, false, false, ""], "the timeline input's signal");
kvn.exec("Cut", timeline);
waitError(timeline, "No Signal");
var held = pictures(timeline);
snapshot("timeline-lost.jpg", timeline);  // the last picture stays
expectEqual([input(timeline).width, input(timeline).height], [1280, 720], "the size stays while the signal is away");
waitFor(function () { return input(timeline).error === undefined; }, 5000, "the signal back");
expectTrue(held >= pictures(timeline) - 60, "no pictures while the signal was away");
expectEqual(signal(timeline), [1280, 720, 50, false, false, ""], "the size reported again");
waitFor(function () { return stats(timeline).fmt === 2; }, 5000, "capture restarted in BGRA for the RGB signal");
var rgbPictures = pictures(timeline);
waitFor(function () { return pictures(timeline) > rgbPictures + 5; }, 5000, "BGRA pictures");
snapshot("timeline-rgb.jpg", timeline);
expectEqual(stats(uyvy).fmt, 5, "videoFormat UYVY keeps 2vuy for the RGB signal");
var uyvyPictures = pictures(uyvy);
waitFor(function () { return pictures(uyvy) > uyvyPictures + 5; }, 5000, "the UYVY input goes on");
remove(timeline);
remove(uyvy);

// An input made on the Add Input Camera page.
kvn.openInputSelectModeless("Camera");
waitFor(function () { return kvn.listItems(dialog) !== ""; }, 3000, "the dialog opens");
var devices = kvn.comboItems(dialog, 0).replace(/^\*/, "").replace(/\|\*/g, "|").split("|");
var bars = -1;
devices.forEach(function (text, i) { if (text.indexOf("Bars  \u2014  ") === 0) bars = i; });
expectTrue(bars >= 0 && kvn.pickCombo(dialog, 0, bars), "the Bars card among " + devices);
expectEqual(kvn.comboItems(dialog, 2), "*1280x720", "its one size");
expectEqual(kvn.comboItems(dialog, 3), "*PAL 50p", "its one rate");
// OK makes one input: a new one, or a free placeholder filled in place.
var before = {};
JSON.parse(kvn.state()).inputs.forEach(function (i) { before[i.key] = i.type; });
function madeInputs() {
    return JSON.parse(kvn.state()).inputs.filter(function (i) { return before[i.key] !== i.type; });
}
expectTrue(kvn.clickButton(dialog, "OK"), "OK");
waitFor(function () { return madeInputs().length === 1; }, 3000, "the input made");
var made = madeInputs()[0];
expectEqual([made.type, made.title, made.source.deviceId, made.source.deviceLabel, made.source.resolution,
             made.source.videoFormat],
            ["DeckLink", "Bars", "name:Bars#1", "Bars", "720p50", "Default"], "the input the page made");
expectEqual(made.source.params, {audio: true, audioInput: "Default", connection: "Default"}, "its params");
waitSignal(made.key, [1280, 720, 50, false, true, ""], "1280x720 at 50 fps with sound");
kvn.exec("Cut", made.key);
waitFor(function () { return pictures(made.key) > 10; }, 5000, "pictures");
snapshot("bars.jpg", made.key);
expectTrue(kvn.saveView("Input" + input(made.key).number, "bars-view.png"), "the 2vuy input's view");
waitFor(function () { return near(meter(made.key, 1), 0.1, 0.5) && near(meter(made.key, 2), 0.1, 0.5); }, 5000,
        "the tone at -20 dBFS on the XML meter: " + meter(made.key, 1));
expectEqual(kvn.exec("StartRecording"), "", "the recording starts");
kvn.sleep(3000);
expectEqual(kvn.exec("StopRecording"), "", "the recording stops");
waitFor(function () { return (kvn.hook("outputs.log").match(/ finished: /g) || []).length >= 2; }, 20000,
        "the recordings finish");

// Ancillary data on a card that carries it only in 10-bit frames: captured
// in v210, delivered as UYVY within 2 of the 2vuy pictures.
var tenBit = deckLink("Ten Bit", {params: {sdiData: "Everything", audio: false}});
waitFor(function () { return pictures(tenBit) > 5; }, 5000, "the 10-bit input's pictures");
expectEqual(stats(tenBit).fmt, 5, "delivered as UYVY");
// The hook serves the status the device thread last read and asks for the next.
waitFor(function () { return cardStatus("Ten Bit", "cvip") === "v210"; }, 3000,
        "the card captures in v210");
expectTrue(kvn.saveView("Input" + input(tenBit).number, "v210-view.png"), "the v210 input's view");

// A card whose signal is RGB: it comes in as BGRA.
var rgb = deckLink("RGB", {params: {audio: false}});
// Counted from the format change: the pictures before it are the card's
// first guess at the signal.
waitFor(function () { return stats(rgb).fmt === 2; }, 5000, "BGRA pictures of the RGB card");
var bgraFrom = pictures(rgb);
waitFor(function () { return pictures(rgb) > bgraFrom + 5; }, 5000, "five more BGRA pictures of the RGB card");
snapshot("rgb.jpg", rgb);

// Embedded channels: pair 3 of 16 (channels 5 and 6 at 0.25 and 0.30), all
// 16, and on a 12-channel card the 8 it takes.
var pair = deckLink("Sixteen", {params: {audioInput: "Embedded 5/6"}});
waitFor(function () { return near(meter(pair, 1), 0.25, 0.5) && near(meter(pair, 2), 0.30, 0.5); }, 5000,
        "channels 5 and 6: " + meter(pair, 1) + ", " + meter(pair, 2));
expectEqual(input(pair).audioSourceChannels, 2, "a stereo pair");
remove(pair);
function channelsNear(key, count) {
    var levels = kvn.channelMeters(key, count).split(",").map(Number);
    return levels.every(function (level, k) { return near(level, (k + 1) / 20, 0.5); });
}
var all = deckLink("Sixteen", {params: {audioInput: "All Channels"}});
waitFor(function () { return input(all).audioSourceChannels === 16 && channelsNear(all, 16); }, 5000,
        "16 channels: " + kvn.channelMeters(all, 16));
remove(all);
var twelve = deckLink("Twelve", {params: {audioInput: "All Channels"}});
waitFor(function () { return input(twelve).audioSourceChannels === 8 && channelsNear(twelve, 8); }, 5000,
        "8 of a 12-channel card: " + kvn.channelMeters(twelve, 8));

// A stale device id with the device's name opens the device.
remove(made.key);
var stale = deckLink("Bars", {deviceId: "pid:424242"});
waitSignal(stale, [1280, 720, 50, false, true, ""], "the stale id's input by its label");

// Older settings asking 4 channels, which the card refuses: no sound, said once.
var old = kvn.addInput("DeckLink", JSON.stringify({deviceId: "name:Old Sound#1", deviceLabel: "Old Sound",
                                                   params: {audioChannels: 4}}));
waitSignal(old, [1280, 720, 50, false, false, ""], "the input without sound");

// Starts that end with their reasons.
[["Busy", {}, "Unable to open 720p50 (the device may be in use)"],
 ["Gone", {}, "DeckLink device not found: Gone"],
 ["No Input", {}, "The device cannot capture"],
 ["No Modes", {}, "No video modes"],
 ["No Start", {}, "Unable to start capture"]].forEach(function (row) {
    waitError(deckLink(row[0], row[1]), row[2]);
});
"decklink capture ok";
