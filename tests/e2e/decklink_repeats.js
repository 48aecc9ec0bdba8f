// A DeckLink output on the simulated "Out" card (decklink_page.setup.sh),
// scheduled ("Low"), while the render falls behind (each of a run of
// frames held up 160 ms, the harness's stallRender, against a frame of
// 40 ms): the card plays its last frame again in the slots no picture
// came for, and the output says so. Its line on the Settings page and in
// the External Output window counts the repeated frames and turns red,
// /sdi carries the same count and the health, and the status tile turns
// red too. Judged from outside: the slots the card played (its
// frames.jsonl) leave exactly as many out as the output counted repeated
// (decklink_repeats.check.sh); tesseract reads "repeated" in the page's
// line, and the grabs hold the red.
// env: KVN_DECKLINK_SIM=rig.json
var W = "Settings", EXT = "External Output";
function output() { return JSON.parse(kvn.hook("decklink.outputs"))[0]; }
function card() { return JSON.parse(kvn.route("sdi", "/sdi")).outputs[0].card; }
function shown(title) { return kvn.windows().split("|").indexOf(title) >= 0; }

kvn.updateSettings(JSON.stringify({display: {outputSize: "1920x1080", frameRate: "PAL 25p"}, ext: {decklink: {latency: "Low"}},
    external: {outputs: [{renderer: true, device: "decklink:name:Out#1", port: "Default", alpha: "None",
                          audioChannels: "Output", useDisplay: true}, {}, {}, {}]}}));
waitFor(function () { return JSON.parse(kvn.hook("decklink.registry", "")).enumerated; }, 10000, "the cards found");
expectEqual(kvn.exec("DeckLinkOutputStart", "", "1"), "", "External 1 on Out");
expectEqual(output().synchronous, false, "Low: on the card's timeline");
waitFor(function () { return output().frames >= 50; }, 10000, "two seconds of frames");

// The render falls behind for four seconds.
var before = output().repeated;
kvn.renderGapsStart();
for (var t = 1; t <= 20; ++t) {
    kvn.stallRender(160);
    waitForFrames(2 * t, "the frames past stall " + t);
}
var stalled = output();
kvn.log("after the stalls " + JSON.stringify(stalled) + ", " + before + " repeated before");
expectTrue(stalled.repeated >= before + 40, "the card repeated frames: " + JSON.stringify(stalled));
expectEqual(stalled.health, "red", "the output plays badly");
expectTrue(stalled.status.indexOf(" " + stalled.repeated + " repeated, ") > 0 ||
           / \d+ repeated, /.test(stalled.status), "the status text counts them: " + stalled.status);

// /sdi: the same count and health.
var figures = card();
expectTrue(figures.repeated >= stalled.repeated, "/sdi counts them: " + JSON.stringify(figures));
expectEqual(figures.health, "red", "/sdi's health");
expectTrue(figures.troubleShare > 0.1, "/sdi's share: " + JSON.stringify(figures));

// The Settings page's line and the External Output window, in red.
kvn.openSettings("DeckLink");
waitFor(function () { return shown(W); }, 10000, "the Settings window");
waitFor(function () { return /#C62828'>\d+ frames, [1-9]\d* repeated, /.test(kvn.widgetProperty(W, "deckLinkOutputs", "text")); },
        5000, "the page's line: " + kvn.widgetProperty(W, "deckLinkOutputs", "text"));
expectTrue(kvn.snapshotWindow(W, "page.png"), "the page's grab");
var line = rectOf(W, "deckLinkOutputs");
var box = [line.x, line.y, line.w, line.h].join(",");
kvn.log("expect-text page.png " + box + " repeated");
kvn.log("expect-colour page.png " + box + " #C62828 24");
expectTrue(kvn.widgetProperty("", "deckLinkStatus", "text").indexOf("#FF5252") >= 0,
           "the status tile: " + kvn.widgetProperty("", "deckLinkStatus", "text"));
kvn.openDialog("externalInfo");
waitFor(function () { return shown(EXT); }, 5000, "the External Output window");
waitFor(function () { return / [1-9]\d* repeated, /.test(kvn.widgetTexts(EXT)); }, 5000,
        "the window's line: " + kvn.widgetTexts(EXT));
expectTrue(kvn.snapshotWindow(EXT, "external.png"), "the External Output window's grab");
var ext = rectOf(EXT, "");
kvn.log("expect-colour external.png 0,0," + ext.w + "," + ext.h + " #FF5252 24");

// The figures at one moment, then the stop: the card's frames.jsonl holds
// every frame scheduled, the first `frames` of them with their gaps. While
// one long frame holds every picture back, the figures stand still: read
// them twice to be sure no frame was on its way.
kvn.stallRender(3000);
var last = null;
waitFor(function () {
    var a = output();
    kvn.sleep(100);
    last = output();
    return a.frames === last.frames && a.repeated === last.repeated;
}, 2500, "the figures standing still");
kvn.writeFile("figures.json", JSON.stringify({frames: last.frames, repeated: last.repeated, preroll: last.preroll}));
expectEqual(kvn.exec("DeckLinkOutputStop", "", "1"), "", "stopped");
"decklink repeats ok";
