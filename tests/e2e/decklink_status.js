// The DeckLink status as an operator sees it on the simulated cards of
// decklink_page.setup.sh, at the Settings window's own size: the device
// table shows all ten columns without scrolling; an output played on "Out"
// with Output Latency Lowest, then Normal, has its status line read a
// latency measured from the render to the card that grows by the frames
// Normal buffers (the status tile shows it too); the External Output window
// shows the running output in green. decklink_status.check.sh judges the
// grabs with tesseract and ffmpeg.
// env: KVN_DECKLINK_SIM=rig.json
var W = "Settings", EXT = "External Output";
function tile() { return kvn.widgetProperty("", "deckLinkStatus", "text"); }
function saveRect(file, title, name) {
    var r = rectOf(title, name);
    kvn.writeFile(file, [r.x, r.y, r.w, r.h].join(" "));
}
function shown(title) { return kvn.windows().split("|").indexOf(title) >= 0; }

kvn.updateSettings(JSON.stringify({display: {outputSize: "1920x1080", frameRate: "PAL 25p"},
    external: {outputs: [{renderer: true, device: "decklink:name:Out#1", port: "Default", alpha: "None",
                          audioChannels: "Output", useDisplay: true}, {}, {}, {}]}}));
waitFor(function () { return JSON.parse(kvn.hook("decklink.registry", "")).enumerated; }, 10000, "the cards found");

// --- The device table at the window's own size ---
kvn.openSettings("DeckLink");
waitFor(function () { return shown(W); }, 10000, "the Settings window");
waitFor(function () { return kvn.tableRows(W).split("\n").length === 3; }, 5000, "the three cards listed");
var table = rectOf(W, "deckLinkDevices");
var bars = rects(W, "QScrollBar").filter(function (r) {
    return r.w > r.h && r.y >= table.y && r.y + r.h <= table.y + table.h;
});
expectEqual(bars, [], "no scroll bar under the table");
kvn.sleep(300);  // the tooltips' and the table's last repaint
expectTrue(kvn.snapshotWindow(W, "page.png"), "the page's grab");
saveRect("table-rect.txt", W, "deckLinkDevices");

// --- Latency Lowest, then Normal: the tile's figure ---
function played(latency, png) {
    expectEqual(kvn.hook("settings.pick", W + "|deckLinkLatency|" + latency), "ok", latency + " chosen");
    expectEqual(kvn.exec("DeckLinkOutputStart", "", "1"), "", "External 1 on Out at " + latency);
    waitFor(function () { return JSON.parse(kvn.hook("decklink.outputs"))[0].frames >= 50; }, 10000,
            "two seconds of frames at " + latency);
    waitFor(function () {
        return / late<\/span>, \u2248\d+\.\d ms render\u2192card$/.test(kvn.widgetProperty(W, "deckLinkOutputs", "text"));
    }, 5000, "the page's output line: " + kvn.widgetProperty(W, "deckLinkOutputs", "text"));
    waitFor(function () { return / ms<\/span>$/.test(tile()); }, 5000, "the tile's latency: " + tile());
    expectTrue(kvn.snapshotWindow(W, png), "the page at " + latency);
    saveRect(png.replace(".png", "-line.txt"), W, "deckLinkOutputs");
}
played("Lowest", "lowest.png");

// --- The External Output window while the output runs ---
kvn.openDialog("externalInfo");
waitFor(function () { return shown(EXT); }, 5000, "the External Output window");
waitFor(function () { return kvn.widgetTexts(EXT).indexOf("Out 1080p25") >= 0; }, 5000,
        "the output's line: " + kvn.widgetTexts(EXT));
// The line's colour is the output's health (green, amber past 1 % of its
// slots repeated or late, red past 10 %): a loaded machine may repeat a
// frame, so the grab is judged against the colour the window's text gave
// the line on both sides of it.
function lineColour() {
    var m = /color:(#[0-9A-Fa-f]{6})'>Out 1080p25/.exec(kvn.widgetProperty(EXT, "externalInfoText", "text"));
    return m ? m[1].toUpperCase() : "";
}
var grabbed = "";
waitFor(function () {
    var before = lineColour();
    expectTrue(kvn.snapshotWindow(EXT, "external.png"), "the External Output window's grab");
    if (before === "" || lineColour() !== before)
        return false;
    grabbed = before;
    return true;
}, 20000, "a grab with the line's colour unchanged across it");
expectTrue(["#39C46A", "#E0A030", "#FF5252"].indexOf(grabbed) >= 0, "a health's colour: " + grabbed);
kvn.writeFile("external-colour.txt", grabbed);
kvn.closeWindows();
waitFor(function () { return !shown(EXT); }, 5000, "closed");

expectEqual(kvn.exec("DeckLinkOutputStop", "", "1"), "", "stopped");
kvn.openSettings("DeckLink");
waitFor(function () { return shown(W); }, 10000, "the Settings window again");
played("Normal", "normal.png");
expectEqual(kvn.exec("DeckLinkOutputStop", "", "1"), "", "stopped again");
"decklink status ok";
