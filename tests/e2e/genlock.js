// Genlock on the simulated 1080p25 card of genlock.setup.sh, production
// "PAL 25p": SetGenlockInput chooses the DeckLink input (locked within a
// second), the choice goes into the show and comes back with the preset,
// deleting the input returns to the internal clock; inputs that are not
// live are refused, "internal" is no keyword, "Internal" wins over an
// Input; a stored choice that is not a text opens on the internal clock;
// the input menu holds "Genlock Output to This Input" and "Release
// Genlock (Internal Clock)", the one the choice leaves pointless disabled.
// env: KVN_DECKLINK_SIM=rig.json
function genlock() { return JSON.parse(kvn.hook("stateJson")).genlock; }
function fails(params, text) {
    expectEqual(kvn.execJson("SetGenlockInput", JSON.stringify(params)), text, "SetGenlockInput " + JSON.stringify(params));
}
kvn.updateSettings(JSON.stringify({display: {outputSize: "1920x1080", frameRate: "PAL 25p"}}));
while (show().inputs.length > 0)
    kvn.exec("RemoveInput", show().inputs[0].key);
var deck = kvn.addInput("DeckLink", JSON.stringify({deviceId: "name:Deck#1", deviceLabel: "Deck", resolution: "1080p25",
                                                     params: {audio: false}}));
var colour = kvn.addInput("Colour", '{"colour":"#0000FF"}');
// The card's pictures, steady: the rate the engine measures is the production's.
waitFor(function () {
    var stats = JSON.parse(kvn.sourceStats(deck));
    return stats.serial > 10 && Math.abs(stats.fps - 25) < 0.5 && stats.jitterMs < 6;
}, 15000, "the card's pictures at 25 fps: " + kvn.sourceStats(deck));

expectEqual(genlock().input, "", "the internal clock at first");
expectEqual(kvn.inputMenu(deck, "Release Genlock"), "Release Genlock (Internal Clock) (disabled)",
            "no release while nothing is genlocked");
expectEqual(kvn.exec("SetGenlockInput", deck), "", "SetGenlockInput");
var took;
try {
    took = waitFor(function () { var g = genlock(); return g.input === deck && g.locked; }, 1000, "locked within 1 s");
} catch (e) {
    throw new Error(e.message + ": " + JSON.stringify(genlock()) + ", the input at " + input(deck).fps + " fps, " +
                    "the production at " + kvn.fps() + " fps, " + kvn.alert());
}
kvn.log("locked after " + took + " ms");
expectEqual(show().ext.genlock, deck, "the show's ext holds the choice");
expectEqual(kvn.inputMenu(deck, "Genlock Output"), "Genlock Output to This Input (disabled)",
            "the genlock input is not offered again");
expectEqual(kvn.inputMenu(colour, "Genlock Output"), "", "a Colour input is not offered");
expectEqual(kvn.exec("SavePreset", "", "genlock.kavr"), "", "SavePreset");
expectEqual(JSON.parse(kvn.readFile("genlock.kavr")).state.ext.genlock, deck, "the saved preset's ext");

fails({Input: colour}, "Genlock needs a live input (DeckLink, camera, NDI, stream): files play on the output clock");
fails({Value: "internal"}, "Input not found");
expectEqual(genlock().input, deck, "a refused choice changes nothing");
expectEqual(kvn.execJson("SetGenlockInput", JSON.stringify({Value: "Internal", Input: "3"})), "", "Internal with an Input");
expectEqual(genlock().input, "", "Internal wins");
expectEqual(show().ext.genlock, "", "the internal clock stored");
expectEqual(kvn.inputMenu(deck, "Genlock Output"), "Genlock Output to This Input", "the card offers genlock");
expectEqual(genlock().input, deck, "the menu item chose it");
expectEqual(kvn.inputMenu(deck, "Release Genlock"), "Release Genlock (Internal Clock)", "and releases it");
expectEqual(genlock().input, "", "released");

// The preset brings its choice back.
expectEqual(kvn.exec("OpenPreset", "", "genlock.kavr"), "", "OpenPreset");
waitFor(function () { return genlock().input !== ""; }, 5000, "the preset's genlock input");
deck = genlock().input;
expectEqual(show().inputs.filter(function (i) { return i.key === deck; })[0].type, "DeckLink", "the DeckLink input again");

// Deleting the genlock input: the internal clock at once, the stored member untouched.
expectEqual(kvn.exec("RemoveInput", deck), "", "RemoveInput");
waitFor(function () { return genlock().input === ""; }, 500, "the internal clock at once");
expectEqual(show().ext.genlock, deck, "the stored choice stays until the next one");

// A stored choice that is not a text.
kvn.updateState(JSON.stringify({ext: {genlock: 5}}));
expectEqual(kvn.exec("SavePreset", "", "number.kavr"), "", "SavePreset");
expectEqual(kvn.exec("OpenPreset", "", "number.kavr"), "", "OpenPreset");
eventually(function () { expectEqual(genlock().input, "", "a number opens on the internal clock"); });
"genlock ok";
