// The vendor's settings whose values are XML, over HTTP (curl,
// vmix_settings.peers.sh): an export before any import writes the
// machine's shortcuts and audio outputs into the template's empty values;
// an import fills the audio outputs, the alerts,
// the shortcuts and the show's four transition slots; an export without
// changes gives the file back; a changed slot rewrites only its elements of
// EffectSettings; changed settings rewrite their values keeping the
// vendor-only children and the disabled shortcut; and the imported
// Ctrl+Shift+F5 runs its function in the main window. The check cuts the
// nested documents out with xmllint and judges them with diff and grep.
var peers = JSON.parse(kvn.readFile("test-peers.json"));
function api(fn, file) { return curlRequest(fn + "~" + file); }
var done = "200 Function completed successfully.";
function settings() { return JSON.parse(kvn.settings()); }
function slots() { return show().transitions.map(function (t) { return t.effect + " " + t.duration; }); }

kvn.updateSettings(JSON.stringify({web: {enabled: true, port: peers.http, tcpPort: peers.tcp, enhancedSecurity: false},
                                   shortcuts: [{id: "own-1", key: "F3", fn: "Cut"},
                                               {id: "show-1", key: "F2", fn: "Fade", local: true}]}));
waitFor(function () { return api("VmixExportSettings", "first.config") === done; }, 10000, "the HTTP server answering");
expectEqual(slots(), ["Fade 500", "Zoom 500", "Wipe 500", "Slide 500"], "the new show's slots");

expectEqual(api("VmixImportSettings", "compound.config"), done, "importing compound.config");
var s = settings();
var outs = s.audioOutputs;
expectEqual([outs.master.device, outs.master.channels, outs.headphones.device, outs.buses.A.device, outs.buses.A.channels],
            ["default", "3 + 4", "None", "Enabled", "5 + 6"], "the outputs' devices and channel pairs");
expectEqual([s.alerts.volume, s.alerts.volumeDb, s.alerts.volumeSeconds, s.alerts.ftb, s.alerts.noRecording],
            [true, -6.02, 5, true, false], "the alerts (0.5 is -6.02 dB; no VolumeSeconds is 5)");
expectEqual(s.shortcuts.map(function (k) { return [k.id, k.key, k.modifiers, k.fn, k.disabled, k.local]; }),
            [["s1", "F5", ["Ctrl", "Shift"], "Cut", false, false], ["s2", "F1", ["Shift", "Ctrl"], "Fade", false, false],
             ["s3", "F9", [], "Stinger1", true, false], ["show-1", "F2", [], "Fade", false, true]],
            "the machine's shortcuts, the show's own behind them");
expectEqual(slots(), ["Fade 500", "Stinger1 1000", "Wipe 500", "Merge 1000"], "the slots from EffectSettings");
// The same slots as the web controller reads them.
var page = api("GET", "statejson");
expectEqual(page.slice(0, 4), "200 ", "statejson answers");
expectEqual(JSON.parse(page.slice(4)).transitions.map(function (t) { return t.effect + " " + t.duration; }),
            ["Fade 500", "Stinger1 1000", "Wipe 500", "Merge 1000"], "the slots in /statejson");
expectEqual(api("VmixExportSettings", "same.config"), done, "exporting unchanged");

kvn.exec("SetTransitionEffect2", "", "Zoom");
waitFor(function () { return slots()[1] === "Zoom 1000"; }, "slot 2 on Zoom");
expectEqual(api("VmixExportSettings", "effect.config"), done, "exporting after SetTransitionEffect2");

// Changed settings: a bus's pair, the alert's seconds, one shortcut's function.
s.shortcuts[1].fn = "Merge";
kvn.updateSettings(JSON.stringify({audioOutputs: {buses: {A: {channels: "7 + 8"}}}, alerts: {volumeSeconds: 8},
                                   shortcuts: s.shortcuts}));
expectEqual(api("VmixExportSettings", "changed.config"), done, "exporting the changed settings");

// The imported Ctrl+Shift+F5 in the main window runs its function.
kvn.hook("calls.record");
expectTrue(kvn.activate("Kavren"), "the main window active");
expectTrue(kvn.key("Kavren", "F5", "ctrl+shift"), "Ctrl+Shift+F5");
waitFor(function () {
    return JSON.parse(kvn.hook("calls")).some(function (c) { return c.Function === "Cut"; });
}, "the shortcut's Cut");

// Bad input: the import of a file that is not one changes no slot.
expectTrue(api("VmixImportSettings", "test-peers.json").indexOf("500 ") === 0, "a file of another kind");
expectEqual(slots(), ["Fade 500", "Zoom 1000", "Wipe 500", "Merge 1000"], "the slots after a failed import");
"ok";
