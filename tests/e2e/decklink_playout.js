// DeckLink playout on the simulated 1080p25 cards of decklink_playout.setup.sh:
// External 1 plays a red programme with the master's test tone on "Play",
// started over HTTP with DeckLinkOutputStart; External 2 plays a
// half-transparent white input with straight alpha on the keying card; on
// the card that carries ancillary data only in 10-bit frames, with 10-bit
// frames wanted, External 3 plays v210. The starts that fail say why; the
// capture self-test passes. decklink_playout.check.sh judges what the
// cards played (out/<card>/) with ffmpeg.
// env: KVN_DECKLINK_SIM=rig.json
var peers = JSON.parse(kvn.readFile("test-peers.json"));
function api(query) { return curlRequest("api-" + query); }
function outputs() { return JSON.parse(kvn.hook("decklink.outputs")); }
function shown(card) {
    var file = "out/" + card + "/frame.json";
    return kvn.fileExists(file) ? JSON.parse(kvn.readFile(file)) : {frames: 0};
}
function slot(fields) {
    var slot = {videoStreaming: false, renderer: false, useDisplay: true, device: "None", port: "Default",
                audioChannels: "Output", alpha: "None", udp: false};
    for (var k in fields) slot[k] = fields[k];
    return slot;
}
function externals(list) {
    while (list.length < 4)
        list.push(slot({}));
    kvn.updateSettings(JSON.stringify({external: {outputs: list}}));
}
function fails(value, text) {
    expectEqual(kvn.exec("DeckLinkOutputStart", "", value), text, "DeckLinkOutputStart " + value);
}

kvn.updateSettings(JSON.stringify({display: {outputSize: "1920x1080", frameRate: "PAL 25p"},
                                   web: {enabled: true, port: peers.http.port}}));
while (show().inputs.length > 0)
    kvn.exec("RemoveInput", show().inputs[0].key);
var red = kvn.addInput("Colour", '{"colour":"#FF0000"}');
expectEqual(kvn.exec("Cut", red), "", "red on air");
expectEqual(kvn.exec("AudioTestTone", "", "Master,Tone"), "", "the master's tone");

fails("", "No External tab uses a DeckLink device (Settings \u25B8 External Output \u25B8 External Renderer)");
externals([slot({renderer: true, device: "decklink:name:Gone#1"})]);
waitFor(function () { return JSON.parse(kvn.hook("decklink.registry", "")).enumerated; }, 10000,
        "the cards found (a DeckLink External asks for them)");
fails("1", "External 1: Device not found");
fails("02", "DeckLink output not found: 02");

// External 1 on Play, started over HTTP.
externals([slot({renderer: true, device: "decklink:name:Play#1"})]);
expectEqual(api("Function,DeckLinkOutputStart+Value,1").split("\n")[0], "200", "DeckLinkOutputStart over HTTP");
waitFor(function () { return shown("Play").frames > 0; }, 2000, "Play showing frames within 2 s");
waitFor(function () { return shown("Play").frames >= 50; }, 5000, "two seconds of frames");
var status = outputs()[0].status;
expectTrue(/^Play 1080p25 \u2014 \d+ frames, \d+ repeated, 0 dropped, \d+ late, \u2248\d+\.\d ms render\u2192card$/.test(status),
           "the External 1 status: " + status);
expectEqual(outputs()[0].synchronous, true, "Lowest: each frame at once");
expectEqual(kvn.exec("__DeckLinkCaptureTest"), "", "the capture self-test");
expectEqual(kvn.exec("DeckLinkOutputStop", "", "1"), "", "External 1 stops");
expectEqual(outputs(), [], "nothing runs");
// The self-test reads back beside the GUI thread: a frame the render thread
// takes long to draw does not stop the frame clock while it waits.
kvn.frameGapsStart();
kvn.stallRender(800);
waitFor(function () { return Number(kvn.frameGapsOwn().split(",")[1]) >= 3; }, 20000, "two ticks");
expectEqual(kvn.exec("__DeckLinkCaptureTest"), "", "the capture self-test over a long frame");
waitFor(function () { return Number(kvn.frameGapsOwn().split(",")[1]) > 40; }, 20000, "the frames past the long one");
var own = kvn.frameGapsOwn().split(",").map(Number);
expectTrue(own[0] < 400, "the frame clock while the self-test read: " + kvn.frameGapsOwn() + " (" +
           kvn.frameGapsList(50) + ")");

// External 2 on the keying card, Output 2 showing half-transparent white, straight alpha.
var white = kvn.addInput("Colour", '{"colour":"#80FFFFFF"}');
kvn.updateSettings(JSON.stringify({outputs: {slots: [{source: "Output"}, {source: "Input " + input(white).number}]}}));
externals([slot({}), slot({renderer: true, device: "decklink:name:Key#1", alpha: "Straight"}),
           slot({renderer: true, device: "decklink:name:NoKey#1", alpha: "Premultiplied"})]);
expectEqual(kvn.exec("DeckLinkOutputStart", "", "2"), "", "External 2 starts");
waitFor(function () { return shown("Key").frames >= 10; }, 5000, "Key showing frames");
expectEqual(shown("Key").keyer, "external", "the card keys externally");
fails("3", "External 3: The device does not support Key + Fill output");
expectEqual(kvn.exec("DeckLinkOutputStop", "", "Key"), "", "External 2 stops by its device's name");

// External 3 on the 10-bit card with 10-bit frames wanted.
expectEqual(kvn.hook("decklink.tenBitWanted", "on"), "ok", "10-bit frames wanted");
externals([slot({}), slot({}), slot({renderer: true, device: "decklink:name:Ten#1"})]);
expectEqual(kvn.exec("DeckLinkOutputStartStop", "", ""), "", "External 3 starts");
waitFor(function () { return shown("Ten").frames >= 10; }, 5000, "Ten showing frames");
expectEqual([shown("Ten").pixelFormat, shown("Ten").rowBytes], ["v210", 5120], "v210 rows of 5120 bytes");
expectEqual(kvn.exec("DeckLinkOutputStartStop", "", ""), "", "External 3 stops");
kvn.hook("decklink.tenBitWanted", "off");

// A production rate no mode of the card has.
kvn.updateSettings(JSON.stringify({display: {frameRate: "PAL 50p"}}));
externals([slot({renderer: true, device: "decklink:name:Play#1"})]);
var noMode = "External 1: Play has no output format for 1920x1080 at 50.00 fps";
waitFor(function () { return kvn.exec("DeckLinkOutputStart", "", "1") === noMode; }, 5000, noMode);
"decklink playout ok";
