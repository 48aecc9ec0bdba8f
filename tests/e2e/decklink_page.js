// The Settings window's DeckLink page and the status-line tile on the
// simulated cards of decklink_page.setup.sh: the headline and the ten
// columns of the device table (read again by tesseract from the page's
// grab in decklink_page.check.sh), the latency stored at once, "Device
// Details…" opening the capabilities window; the tile hidden without
// genlock or outputs, "SDI ▶ 1" (in its output's health) beside a green
// GENLOCK segment with an output running on a locked input, orange "not
// used" for an input at 30 against a 25 fps production (the check counts
// the tile's pixels).
// env: KVN_DECKLINK_SIM=rig.json
var W = "Settings";
function settings() { return JSON.parse(kvn.settings()); }
function registry() { return JSON.parse(kvn.hook("decklink.registry", "")); }
function tile() { return kvn.widgetProperty("", "deckLinkStatus", "text"); }
function saveRect(file, title, name) {
    var r = rectOf(title, name);
    kvn.writeFile(file, [r.x, r.y, r.w, r.h].join(" "));
}
function logText() { return kvn.readFile("data/logs/kavren.log"); }
function deckLink(device, resolution) {
    return kvn.addInput("DeckLink", JSON.stringify({deviceId: "name:" + device + "#1", deviceLabel: device,
                                                    resolution: resolution, params: {audio: false}}));
}
function steady(key, fps) {
    waitFor(function () {
        var stats = JSON.parse(kvn.sourceStats(key));
        return stats.serial > 10 && Math.abs(stats.fps - fps) < 0.5 && stats.jitterMs < 6;
    }, 15000, "steady pictures at " + fps + " fps");
}

kvn.updateSettings(JSON.stringify({display: {outputSize: "1920x1080", frameRate: "PAL 25p"},
    external: {outputs: [{renderer: true, device: "decklink:name:Out#1", port: "Default", alpha: "None",
                          audioChannels: "Output", useDisplay: true}, {}, {}, {}]}}));
waitFor(function () { return registry().enumerated; }, 10000, "the cards found");
expectEqual(kvn.hook("settings.visible", "Kavren|deckLinkStatus"), "hidden", "the tile without genlock or outputs");

kvn.openSettings("DeckLink");
waitFor(function () { return kvn.windows().split("|").indexOf(W) >= 0; }, 10000, "the Settings window");
kvn.resizeWindow(W, 1800, 900);
var headline = "<b>Blackmagic Desktop Video 12.4.1</b> \u2014 3 devices. Inputs: Add Input \u25B8 Camera; outputs: " +
               "Settings \u25B8 External Output.";
waitFor(function () { return kvn.widgetProperty(W, "deckLinkHeadline", "text") === headline; }, 5000,
        "the headline: " + kvn.widgetProperty(W, "deckLinkHeadline", "text"));
var rows = kvn.tableRows(W).split("\n").map(function (r) { return r.replace(/^\*/, "").split(" \u00A6 "); });
expectEqual(rows.length, 3, "one row a device");
expectEqual(rows[0], ["Cam", "DeckLink Mini Recorder, card 1", "free", "SDI (1 formats)", "\u2014", "\u2014", "2 ch",
                      "45 \u00B0C", "x4 Gen 2", "locked 1080p25"], "the first row");
expectEqual(rows[2].slice(3, 5), ["\u2014", "SDI (1 formats)"], "the playback card's columns");
kvn.sleep(300);
expectTrue(kvn.snapshotWindow(W, "page.png"), "the page's grab");
saveRect("table-rect.txt", W, "deckLinkDevices");

// Rescan asks the device thread and fills the table again once it has published a list.
var generation = registry().generation;
expectTrue(kvn.clickButton(W, "Rescan Devices"), "Rescan Devices");
waitFor(function () { return registry().generation > generation; }, 5000, "a new enumeration");
waitFor(function () { return kvn.tableRows(W).split("\n").length === 3; }, 3000, "the table filled again");
expectEqual(kvn.widgetProperty(W, "deckLinkHeadline", "text"), headline, "the headline again");

expectEqual(kvn.hook("settings.pick", W + "|deckLinkLatency|Normal"), "ok", "Normal chosen");
expectEqual(settings().ext.decklink.latency, "Normal", "stored at once");
expectTrue(kvn.clickButton(W, "Device Details\u2026"), "Device Details…");
waitFor(function () { return kvn.windows().split("|").indexOf("DeckLink: Cam") >= 0; }, 3000,
        "the capabilities window of the first device: " + kvn.windows());
kvn.clickButton("DeckLink: Cam", "Close");

// An output running on a locked input: the tile's SDI and green GENLOCK segments.
var cam = deckLink("Cam", "1080p25");
steady(cam, 25);
expectEqual(kvn.exec("SetGenlockInput", cam), "", "genlock on Cam");
expectEqual(kvn.exec("DeckLinkOutputStart", "", "1"), "", "External 1 on Out");
// "SDI ▶ 1" takes the colour of the output's health: on two busy cores
// llvmpipe's 1080p pictures come too late for some of the card's slots,
// which makes it amber or red (decklink_repeats judges those colours).
var segment = new RegExp("^<span style='color:#39C46A'>GENLOCK " + input(cam).number + " DeckLink</span>&nbsp;&nbsp;" +
                         "<span style='color:#(39C46A|E0A030|FF5252)'>SDI \u25B6 1</span> <span style='color:#AEB4BA'>");
// Waits until the tile shows `part` (a text within it, or a pattern),
// saying what it shows at the end.
function tileShows(part) { return typeof part === "string" ? tile().indexOf(part) >= 0 : part.test(tile()); }
function waitForTile(part) {
    eventually(function () { expectTrue(tileShows(part), "the tile: " + tile()); }, 10000);
}
// Grabs the main window while the tile shows `part` before and after the grab.
function grabTile(png, rectFile, part) {
    for (var attempt = 0; attempt < 20; ++attempt) {
        waitForTile(part);
        kvn.sleep(100);
        expectTrue(kvn.snapshotWindow("", png), "the main window");
        if (tileShows(part)) {
            saveRect(rectFile, "", "deckLinkStatus");
            return;
        }
    }
    throw new Error("the tile never held " + part + " over a grab: " + tile());
}
waitFor(function () { return JSON.parse(kvn.hook("stateJson")).genlock.locked; }, 10000, "locked");
waitForTile(segment);
kvn.log("the tile with an output on a locked input: " + tile());
waitFor(function () {
    return /External<\/span> Out 1080p25 \u2014 <span style='color:#[0-9A-F]{6}'>\d+ frames, \d+ repeated, \d+ dropped, \d+ late<\/span>, \u2248[\d.]+ ms render\u2192card \(genlocked\)$/
        .test(kvn.widgetProperty(W, "deckLinkOutputs", "text"));
}, 10000, "the page's output line: " + kvn.widgetProperty(W, "deckLinkOutputs", "text"));
waitFor(function () {
    return kvn.widgetProperty(W, "deckLinkGenlockState", "text") === "<span style='color:#0A7A0A'>\u25CF locked</span>";
}, 10000, "the page's genlock line: " + kvn.widgetProperty(W, "deckLinkGenlockState", "text"));
grabTile("locked.png", "tile-locked.txt", segment);

// An input at 30 against 25: not used, the internal clock runs.
var fast = deckLink("Cam30", "1080p30");
steady(fast, 30);
expectEqual(kvn.exec("SetGenlockInput", fast), "", "genlock on Cam30");
waitForTile("(internal clock)");
expectTrue(tile().indexOf("<span style='color:#E0A030'>GENLOCK " + input(fast).number + " DeckLink: input delivers") === 0,
           "orange: " + tile());
waitFor(function () { return kvn.widgetProperty(W, "deckLinkGenlockState", "text").indexOf("not used: input delivers") > 0; },
        10000, "the page: " + kvn.widgetProperty(W, "deckLinkGenlockState", "text"));
grabTile("not-used.png", "tile-not-used.txt", "(internal clock)");
expectEqual(kvn.exec("DeckLinkOutputStop", "", ""), "", "the output stops");
"decklink page ok";
