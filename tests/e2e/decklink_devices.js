// DeckLink discovery on the simulated rig of decklink_devices.setup.sh: no
// discovery until the Add Input dialog opens on its Camera page; then the
// device thread's list reaches the page (which opened without waiting for
// it): the cards named apart, the four-channel card's channels, the
// playback-only card left out, the production's size and rate first, the
// embedded audio pairs and the other capture channels as key sources.
// decklink_devices.check.sh reads the discovery's log line.
// env: KVN_DECKLINK_SIM=rig.json
var dialog = "Input Select";
function registry() { return JSON.parse(kvn.hook("decklink.registry", "")); }
function items(n) { return kvn.comboItems(dialog, n).replace(/^\*/, "").replace(/\|\*/g, "|").split("|"); }
function pick(n, text) {
    var list = items(n);
    var index = list.indexOf(text);
    expectTrue(index >= 0 && kvn.pickCombo(dialog, n, index), "combo " + n + " offers " + text + ": " + list);
}
function expectItems(n, expected, what) { expectEqual(items(n), expected, what); }

kvn.updateSettings(JSON.stringify({display: {outputSize: "1280x720", frameRate: "PAL 50p"}}));
expectEqual(registry().started, false, "no discovery before anyone asks");
kvn.openInputSelectModeless("Camera");
waitFor(function () { return kvn.listItems(dialog) !== ""; }, 3000, "the dialog opens");
expectEqual(registry().started, true, "opening the dialog starts discovery");
waitFor(function () { return kvn.comboItems(dialog, 0).indexOf("DeckLink Quad") >= 0; }, 10000,
        "the published list reaches the Camera page");

var free = " \u00B7 free", dash = "  \u2014  ";
expectItems(0, ["DeckLink Mini Recorder (card 1)" + dash + "card 1" + free,
                "DeckLink Mini Recorder (card 2)" + dash + "card 2" + free,
                "DeckLink Quad (1)" + dash + "DeckLink Quad 2 card, channel 1 of 4" + free,
                "DeckLink Quad (2)" + dash + "DeckLink Quad 2 card, channel 2 of 4" + free,
                "DeckLink Quad (3)" + dash + "DeckLink Quad 2 card, channel 3 of 4" + free,
                "DeckLink Quad (4)" + dash + "DeckLink Quad 2 card, channel 4 of 4" + free],
            "the capture devices, the playback-only card left out");

// The first card: its connections, sizes (the production's first), rates
// (the production's first, then by closeness), pixel formats and sound.
expectItems(1, ["Default", "SDI", "HDMI"], "connections");
expectItems(2, ["1280x720", "1920x1080", "720x576"], "resolutions, the production's size first");
expectItems(3, ["PAL 50p", "NTSC 59.94p", "NTSC 60p"], "720 rates nearest the production's first");
pick(2, "1920x1080");
expectItems(3, ["PAL 50p", "PAL 50i", "NTSC 59.94i", "NTSC 29.97p", "PAL 25p"], "1080 rates by closeness to 50");
expectItems(4, ["Default", "UYVY"], "pixel formats");
expectItems(5, ["None", "DeckLink Mini Recorder (card 2)", "DeckLink Quad (1)", "DeckLink Quad (2)",
                "DeckLink Quad (3)", "DeckLink Quad (4)"], "every other capture device as key source");
expectItems(6, ["Default", "Embedded 1/2", "Embedded 3/4", "Embedded 5/6", "Embedded 7/8", "All Channels"],
            "the embedded pairs of an 8-channel card");

// A channel of the four-channel card: 16 channels, its card's other channels as key sources.
kvn.pickCombo(dialog, 0, 2);
var keys = items(5);
["DeckLink Quad (2)", "DeckLink Quad (3)", "DeckLink Quad (4)"].forEach(function (channel) {
    expectTrue(keys.indexOf(channel) >= 0, channel + " among the key sources: " + keys);
});
expectTrue(keys.indexOf("DeckLink Quad (1)") < 0, "not its own key source");
var audio = items(6);
expectEqual([audio.length, audio[1], audio[8], audio[9]], [10, "Embedded 1/2", "Embedded 15/16", "All Channels"],
            "the pairs of a 16-channel card");
expectEqual(JSON.parse(kvn.hook("decklink.registry", "status")).status, "", "no note on a working driver");
"decklink devices ok";
