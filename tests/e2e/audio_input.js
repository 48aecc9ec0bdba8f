// AudioInput inputs on the Null sound devices: the test tone on the meters,
// "All" channels of an 8-channel device, and a device that goes away and
// comes back.
function input(key) {
    return JSON.parse(kvn.state()).inputs.filter(function (i) { return i.key === key; })[0];
}
var base = [
    {name: "Null Output", playback: true, default: true},
    {name: "Null Input", default: true},
    {name: "Test Tone Input", signal: "tone"},
];
var eight = {name: "Eight Channels", channels: 8, signal: "tone"};
expectEqual(kvn.hook("audio.nullDevices", JSON.stringify(base.concat([eight]))), "ok", "devices");

// The tone: 1 kHz at -18 dBFS peaks at 0.126.
var tone = kvn.addInput("AudioInput", JSON.stringify({audioDeviceLabel: "Test Tone Input"}));
kvn.exec("AudioOn", tone);
var levels = "0,0";
waitFor("the tone on the meters", function () {
    levels = kvn.postMeters(tone);
    return Math.abs(parseFloat(levels.split(",")[0]) - 0.126) < 0.004;
}, 5000);
kvn.log("tone meters " + levels);
expectEqual(input(tone).error, undefined, "no error");

// "All" on the 8-channel device.
var all = kvn.addInput("AudioInput", JSON.stringify({audioDeviceLabel: "Eight Channels", audioChannels: "All"}));
waitFor("eight channels", function () { return input(all).audioSourceChannels === 8; }, 3000);
// ... and on a device that is not there: stereo, with the device's error.
var absent = kvn.addInput("AudioInput", JSON.stringify({audioDeviceLabel: "Nowhere", audioChannels: "All"}));
waitFor("the absent device", function () { return input(absent).error !== undefined; }, 3000);
expectEqual(input(absent).audioSourceChannels, 2, "absent device channels");

// The device goes away and comes back.
expectEqual(kvn.hook("audio.nullDevices", JSON.stringify(base)), "ok", "device removed");
waitFor("the disconnection", function () {
    return input(all).error === "Audio device disconnected: Eight Channels";
}, 5000);
expectEqual(kvn.hook("audio.nullDevices", JSON.stringify(base.concat([eight]))), "ok", "device restored");
waitFor("the reopening", function () { return input(all).error === undefined; }, 5000);
expectEqual(input(all).audioSourceChannels, 8, "channels after reopening");
"audio input ok";
