// The Add Input dialog's live-source pages in the running program: the
// Camera page over the camera rig's two "USB Cam" devices and a provider's
// card (the card's system twin claimed away), a Transport Stream over UDP
// from the sender peer, an SRT listener the relay peer calls, NDI and OMT
// sources by list and by name, a window of another program (xclock) on
// the Desktop page, and an Audio Input of the Null back end's test tone.
// Judged outside: pixels of saved outputs, tesseract on enlarged pictures
// of the camera list and the Desktop list, grep and stat on the settings
// INI, grep on the log (input_select_live.check.sh).
// peers: udpts srtrelay desktop
function check(ok, what) {
    if (!ok)
        throw new Error(what);
}
function inputs() { return JSON.parse(kvn.state()).inputs; }
function byKey(key) {
    return inputs().filter(function (i) { return i.key === key; })[0];
}
var dialog = "Input Select";
function dialogOpen() { return kvn.listItems(dialog) !== ""; }
function openDialog(kind) {
    kvn.openInputSelectModeless(kind);
    waitFor(dialogOpen, 3000, "the dialog opens on " + kind);
}
// OK makes one input: a new one, or a free placeholder filled in place.
function ok() {
    var before = {};
    inputs().forEach(function (i) { before[i.key] = i.type; });
    check(kvn.clickButton(dialog, "OK"), "OK");
    waitFor(function () { return !dialogOpen(); }, 3000, "OK closes the dialog");
    var made = inputs().filter(function (i) { return before[i.key] !== i.type; });
    check(made.length === 1, "one input made: " + JSON.stringify(made));
    return made[0];
}
function centre() { return kvn.outputPixels("960,540").split(",").map(Number); }
function near(rgb, r, g, b) {
    return Math.abs(rgb[0] - r) < 24 && Math.abs(rgb[1] - g) < 24 && Math.abs(rgb[2] - b) < 24;
}
var black = kvn.addInput("Colour", JSON.stringify({colour: "#000000"}));
// From black to the input, so that each picture is the input's own.
function cutTo(key, r, g, b, png, ms) {
    kvn.exec("Cut", black);
    waitFor(function () { return near(centre(), 0, 0, 0); }, 5000, "black first");
    kvn.exec("Cut", key);
    try {
        waitFor(function () { return near(centre(), r, g, b); }, ms || 8000, "the output shows " + key);
    } catch (e) {
        var i = byKey(key);
        kvn.saveOutput("failed-" + png);
        throw new Error(e.message + ": " + centre() + "; " + JSON.stringify([i.type, i.title, i.width, i.height, i.error]));
    }
    check(kvn.saveOutput(png), "saved " + png);
    kvn.log("expect-pixel " + png + " 960,540 " + "#" + [r, g, b].map(function (v) {
        return (v < 16 ? "0" : "") + v.toString(16).toUpperCase();
    }).join("") + " 16");
}
// How many entries the `n`-th visible combo box offers.
function comboCount(n) {
    var count = 0;
    while (kvn.pickCombo(dialog, n, count))
        ++count;
    return count;
}
var peers = JSON.parse(kvn.readFile("peers.json"));

// Camera: the provider's card, then the rig's cameras; its card's system
// twin "Blackmagic Card" left out while the provider lists a device.
var yuy2 = [{subtype: "YUY2", width: 640, height: 360, fps: 30}];
check(kvn.hook("camera.rig", JSON.stringify({devices: [
    {id: "rig#usb#1", name: "USB Cam", colour: "#00FF00", formats: yuy2},
    {id: "rig#bmd#1", name: "Blackmagic Card", colour: "#FFFFFF", formats: yuy2},
    {id: "rig#usb#2", name: "USB Cam", colour: "#0000FF", formats: yuy2},
]})) === "ok", "the rig");
check(kvn.hook("inputselect.cameraProvider", JSON.stringify({
    devices: [{id: "card:0", name: "Card", label: "SDI 1", inputs: ["SDI"], resolutions: ["1920x1080"],
               frameRates: {"1920x1080": ["25"]}, pixelFormats: ["8-bit YUV"], audioInputs: ["Embedded"]}],
    claims: ["Blackmagic"]})) === "ok", "the provider");
var cameras = JSON.parse(kvn.cameras());
kvn.log("cameras " + JSON.stringify(cameras));
var second = cameras.filter(function (c) { return c.name === "USB Cam"; })[1];
openDialog("Camera");
check(kvn.popupCombo(dialog, 0, "camera-list.png"), "the camera list's picture");
check(kvn.pickCombo(dialog, 0, 2), "USB Cam (2)");
check(kvn.pickCombo(dialog, 3, 4), "the frame rate NTSC 29.97p");
var camera = ok();
kvn.log("camera input " + camera.title + " " + JSON.stringify(camera.source));
check(camera.type === "Camera" && camera.title === "USB Cam (2)", "titled by its numbered name: " + camera.title);
check(camera.source.deviceId === second.id, "the second device's id: " + camera.source.deviceId);
check(camera.source.frameRate === "29.97", "frameRate " + camera.source.frameRate);
check(camera.source.params.frameRateLabel === "NTSC 29.97p", "frameRateLabel " + camera.source.params.frameRateLabel);
cutTo(camera.key, 0, 0, 255, "camera.png");
// ... and the provider's card, which its module will show (a stand-in until then).
openDialog("Camera");
var card = ok();
check(card.type === "DeckLink" && card.source.deviceId === "card:0", "the card's input: " + JSON.stringify(card));

// Transport Stream over UDP at the sender's address; an address with a
// password; the first address again, picked from the history.
var udp = "udp://127.0.0.1:" + peers.udpts.port;
var secret = "rtsp://kvn:s3cretPassw0rd@127.0.0.1:9/cam";
function stream(typeIndex, address) {
    openDialog("Stream / SRT");
    check(kvn.pickCombo(dialog, 0, typeIndex), "stream type " + typeIndex);
    check(kvn.typeInto(dialog, "", address, "none"), "the address " + address);
    return ok();
}
var ts = stream(2, udp);
check(ts.source.streamType === "Transport Stream over UDP" && ts.source.url === udp, "the TS input " + JSON.stringify(ts));
cutTo(ts.key, 255, 0, 0, "udp.png");
var locked = stream(0, secret);
waitFor(function () { return byKey(locked.key).error !== undefined; }, 8000, "the closed port's error");
kvn.exec("RemoveInput", locked.key);
openDialog("Stream / SRT");
check(kvn.pickCombo(dialog, 0, 2), "Transport Stream over UDP");
check(kvn.pickCombo(dialog, 1, 1), "the history's second address");
var again = ok();
check(again.source.url === udp, "picked from the history: " + again.source.url);
kvn.exec("RemoveInput", again.key);

// SRT: a caller needs a host; a listener without one listens on all
// interfaces at the relay's port, and the relay's pictures arrive.
openDialog("Stream / SRT");
check(kvn.pickCombo(dialog, 0, 6), "SRT (Caller)");
kvn.answerModal("OK", 300);
check(kvn.clickButton(dialog, "OK"), "OK without a host");
check(dialogOpen(), "the dialog stays open");
check(kvn.pickCombo(dialog, 0, 7), "SRT (Listener)");
check(kvn.typeInto(dialog, "5000", String(peers.srtrelay.port), "none"), "the port");
var srt = ok();
check(srt.title === "SRT 0.0.0.0:" + peers.srtrelay.port, "the listener's title: " + srt.title);
check(srt.source.srt.hostname === "" && srt.source.srt.port === peers.srtrelay.port, "its srt " + JSON.stringify(srt.source.srt));
cutTo(srt.key, 255, 0, 0, "srt.png", 15000);

// NDI / OMT: a listed source and a typed name; the desktop's screen and
// the clock's window.
check(kvn.hook("inputselect.networkSources", JSON.stringify({NDI: ["STUDIO (Output 1)"], OMT: []})) === "ok", "sources");
openDialog("NDI / OMT / Desktop Capture");
var xy = kvn.listItemAt(dialog, "NDI  STUDIO (Output 1)").split(",").map(Number);
check(xy.length === 2, "the NDI source is listed: " + kvn.listItems(dialog));
kvn.mouse(dialog, xy[0], xy[1], "click");
var ndi = ok();
check(ndi.type === "NDI" && ndi.title === "STUDIO (Output 1)" && ndi.source.ndiLowBandwidth === undefined,
      "the NDI input " + JSON.stringify(ndi));
openDialog("NDI / OMT / Desktop Capture");
check(kvn.typeInto(dialog, "", "OMT://studio:6400", "none"), "a typed name");
var omt = ok();
check(omt.type === "OMT" && omt.source.deviceLabel === "OMT://studio:6400", "the OMT input " + JSON.stringify(omt));

openDialog("NDI / OMT / Desktop Capture");
check(kvn.setFocusTo(dialog, "QTabBar", 0), "the tab bar");
check(kvn.key(dialog, "Right"), "to the desktop tab");
var targets = "";
waitFor(function () {
    targets = kvn.listItems(dialog);
    return /Display1/.test(targets);
}, 3000, "the desktop list: " + targets);
kvn.log("desktop list " + targets);
check(kvn.snapshotWindow(dialog, "desktop-list.png"), "the desktop list's picture");
var clock = targets.split("|").filter(function (t) { return /xclock/i.test(t); })[0];
check(clock !== undefined, "the clock is listed: " + targets);
xy = kvn.listItemAt(dialog, clock.replace(/^\*/, "")).split(",").map(Number);
kvn.mouse(dialog, xy[0], xy[1], "click");
var window = ok();
check(window.type === "Desktop" && window.source.desktopSourceId.indexOf("window:") === 0, "the window " + JSON.stringify(window));
cutTo(window.key, 0x80, 0x80, 0x80, "window.png");

// Audio Input: the channel choices of a stereo and a six-channel device,
// then the test tone on the meters.
check(kvn.hook("audio.nullDevices", JSON.stringify([
    {name: "Null Output", playback: true, default: true},
    {name: "Test Tone Input", signal: "tone"},
    {name: "Six In", channels: 6, signal: "silence"},
])) === "ok", "the sound devices");
openDialog("Audio Input");
check(kvn.pickCombo(dialog, 0, 2), "Six In");
var six = comboCount(1);
check(kvn.pickCombo(dialog, 0, 1), "Test Tone Input");
var two = comboCount(1);
kvn.log("channel choices " + two + " and " + six);
check(two === 3 && six === 10, "1 + 2, 1, 2 and three pairs, six channels, All: " + two + ", " + six);
check(kvn.pickCombo(dialog, 1, 0), "1 + 2");
var tone = ok();
check(tone.type === "AudioInput" && tone.source.audioDeviceLabel === "Test Tone Input" &&
          tone.source.audioChannels === "1 + 2", "the audio input " + JSON.stringify(tone));
kvn.exec("AudioOn", tone.key);
var levels = "0,0";
waitFor(function () {
    levels = kvn.meters();
    return parseFloat(levels.split(",")[0]) > 0.05;
}, 5000, "the tone on the meters");
kvn.log("meters " + levels);
"ok";
