// The old DeckLink output list of decklink_migration.setup.sh moved into the
// External slots on the first turn after start-up; the settings file then
// holds no list (decklink_migration.check.sh reads it with jq and starts
// the program a second time on it: nothing changes).
function settings() { return JSON.parse(kvn.settings()); }
waitFor(function () { return settings().ext.decklink.outputs === undefined; }, 5000, "the old list moved");
var externals = settings().external.outputs;
expectEqual(externals.map(function (e) { return [e.renderer, e.device, e.port, e.audioChannels, e.alpha, e.useDisplay]; }),
            [[true, "decklink:pid:2", "Default", "Master", "None", true],
             [true, "decklink:pid:1", "SDI", "BusA", "Straight", true],
             [true, "decklink:pid:3", "Default", "Master", "Internal Key", true],
             [false, "None", "Default", "Output", "None", true]], "the External slots");
expectEqual(settings().outputs.slots.slice(1, 3).map(function (s) { return s.source; }), ["Camera 1", "MultiView2"],
            "the Outputs of External 2 and 3");
expectEqual(settings().ext.decklink, {latency: "Normal"}, "the latency kept, the list gone");
// The store saves 400 ms after the change: wait for the file.
waitFor(function () { return kvn.readFile("data/settings.json").indexOf("pid:3") >= 0; }, 5000, "settings.json saved");
"decklink migration ok";
