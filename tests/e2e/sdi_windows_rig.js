// The SDI windows beside a running DeckLink output of the simulated rig
// (sdi_windows_rig.setup.sh): SDI Data Out's output status names the card
// and its running timecode, a caption sent from it reports in green, and
// the DeckLink page's "Device Details…" opens the card's capabilities,
// whose rows follow what the card reports now.
// env: KVN_DECKLINK_SIM=rig.json
var OUT = "SDI Data Out", W = "Settings", DETAILS = "DeckLink: Duo";
function text(window, name) { return kvn.widgetProperty(window, name, "text"); }
function titles() { return kvn.windows().split("|"); }
// Pastes `value` into the line named `name` and presses Return.
function enter(window, name, value) {
    kvn.setClipboard(value);
    expectTrue(kvn.setFocusTo(window, name), "the line " + name);
    expectTrue(kvn.key(window, "A", "ctrl") && kvn.key(window, "V", "ctrl"), "pasted into " + name);
    expectTrue(kvn.key(window, "Return"), "Return in " + name);
}

kvn.updateSettings(JSON.stringify({display: {outputSize: "640x360", frameRate: "PAL 25p"}, ext: {decklink: {latency: "Low"}},
    external: {outputs: [{renderer: true, device: "decklink:name:Duo#1", port: "Default", alpha: "None",
                          audioChannels: "Output", useDisplay: true}, {}, {}, {}]}}));
kvn.hook("decklink.registry", "requestStart");
waitFor(function () { return JSON.parse(kvn.hook("decklink.registry", "")).enumerated; }, 10000, "the cards");
expectEqual(kvn.exec("DeckLinkOutputStart", "", "1"), "", "External 1 on Duo");
expectEqual(kvn.exec("DeckLinkTimecodeSet", "", "10:00:00:00"), "", "the output timecode");

kvn.openDialog("sdiData");
waitFor(function () { return titles().indexOf(OUT) >= 0; }, "the window: " + kvn.windows());
waitFor(function () { return /^External Duo: timecode 10:00:\d\d:\d\d, packets /.test(text(OUT, "sdiOutputStatus")); },
        3000, "the output's status: " + text(OUT, "sdiOutputStatus"));
enter(OUT, "sdiCaption", "HELLO");
expectEqual(text(OUT, "sdiCaptionResult"), "Sent: DeckLinkCaption HELLO", "the caption sent");
expectTrue(kvn.widgetProperty(OUT, "sdiCaptionResult", "styleSheet").indexOf("#0A7A0A") >= 0, "in green");
waitFor(function () { return /packets .*6101\u00D7\d+/.test(text(OUT, "sdiOutputStatus")); }, 3000,
        "the captions counted: " + text(OUT, "sdiOutputStatus"));
expectEqual(text(OUT, "sdiOutputStatus").indexOf("no HDR metadata"), -1, "the card takes HDR metadata");

// Device Details… of the first device (Duo) on the DeckLink page.
kvn.openSettings("DeckLink");
waitFor(function () { return titles().indexOf(W) >= 0; }, 10000, "the Settings window");
waitFor(function () { return kvn.tableRows(W).split("\n").length === 2; }, 5000, "the devices: " + kvn.tableRows(W));
expectTrue(kvn.clickButton(W, "Device Details\u2026"), "Device Details…");
waitFor(function () { return titles().indexOf(DETAILS) >= 0; }, 3000, "the capabilities window: " + kvn.windows());
function rowsNow() {
    return kvn.tableRows(DETAILS).split("\n").map(function (r) { return r.replace(/^\*/, "").split(" \u00A6 "); });
}
// What the card reports now, read from the driver, its output running.
var registry = JSON.parse(kvn.hook("decklink.registry", ""));
var description = JSON.parse(kvn.hook("decklink.registry", "device:" + registry.keys[0]));
var missing = (description.status || []).concat(description.attributes || [])
    .filter(function (e) { return !e.supported; }).map(function (e) { return e.name; });
expectTrue(missing.length > 0 && missing.indexOf("Output mode") < 0, "the card leaves something out: " + missing);
var rows = [], names = [];
function at(name) { return names.indexOf(name); }
function notReported() { var row = rows[at("Not reported by this card")]; return row ? row[1] : "(no row)"; }
// The window opens on the device worker's latest read and takes its next.
waitFor(function () {
    rows = rowsNow();
    names = rows.map(function (r) { return r[0]; });
    return notReported() === missing.join(", ");
}, 3000, "what the card does not report now, and only that");
expectTrue(at("Status (now)") === 0 && at("Status (now)") < at("Capabilities") && at("Capabilities") < at("Formats") &&
           at("Formats") + 1 === at("Capture") && at("Capture") + 1 === at("Playback"), "the sections: " + names);
expectEqual([rows[at("Capture")][1] || "", rows[at("Playback")][1]], ["", "360p25"], "the formats");
expectEqual(rows[at("Temperature (\u00B0C)")][1], "41", "a status item of the card");
expectTrue(at("Output mode") > 0, "the running output's mode among the status");
expectEqual(rows[at("HDR metadata")][1], "yes", "a flag");
expectEqual(names.filter(function (n) { return missing.indexOf(n) >= 0; }), [], "no row of its own");
kvn.clickButton(DETAILS, "Close");
waitFor(function () { return titles().indexOf(DETAILS) < 0; }, 2000, "closed");
expectEqual(kvn.exec("DeckLinkOutputStop", "", "1"), "", "External 1 stopped");
"sdi windows rig ok";
