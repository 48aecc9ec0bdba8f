// The SDI data on a DeckLink output of the simulated rig (sdi_out.setup.sh):
// External 1 plays the programme (the camera card "Cam") on "Duo", looped
// into "Loop". The script runs the SDI functions and logs, for each, how
// many frames the card had completed when it ran ("sdi-marks"); the check
// (sdi_out.check.sh) judges what every later frame carried, from the card's
// monitor out/frames.jsonl: the RP188 count, the captions (FFmpeg's
// MacCaption demuxer), AFD, SCTE-104, a raw packet, the camera tally and
// control, the camera's KLV passed on, teletext (libzvbi) and HDR.
// env: KVN_DECKLINK_SIM=rig.json
function completed() {
    return kvn.fileExists("out/frames.jsonl") ? kvn.readFile("out/frames.jsonl").split("\n").length - 1 : 0;
}
var marks = {};
function run(mark, fn, input, value) {
    marks[mark] = completed();
    expectEqual(kvn.exec(fn, input || "", value || ""), "", fn + " " + (value || ""));
}
function status() { return JSON.parse(kvn.route("sdi", "/sdi")); }

// Latency Low: scheduled frames, each in its slot of the card's clock, as
// captions need.
kvn.updateSettings(JSON.stringify({display: {outputSize: "640x360", frameRate: "PAL 25p"}, ext: {decklink: {latency: "Low"}},
    external: {outputs: [{renderer: true, device: "decklink:name:Duo#1", port: "Default", alpha: "None",
                          audioChannels: "Output", useDisplay: true}, {}, {}, {}]}}));
while (show().inputs.length > 0)
    kvn.exec("RemoveInput", show().inputs[0].key);
kvn.hook("decklink.registry", "requestStart");
waitFor(function () { return JSON.parse(kvn.hook("decklink.registry", "")).enumerated; }, 10000, "the cards");
function deckLink(device) {
    return kvn.addInput("DeckLink", JSON.stringify({deviceId: "name:" + device + "#1", deviceLabel: device,
                                                    resolution: "360p25", params: {audio: false}}));
}
var cam = deckLink("Cam"), loop = deckLink("Loop");
expectEqual(kvn.exec("Cut", cam), "", "the camera on air");
expectEqual(kvn.exec("PreviewInput", loop), "", "the loop on preview");
waitFor(function () { return JSON.parse(kvn.route("sdi", "/sdi/input/" + cam)).capturing === true; }, 10000,
        "the camera captured");
expectEqual(kvn.exec("DeckLinkOutputStart", "", "1"), "", "External 1 on Duo");
waitFor(function () { return completed() > 10; }, 10000, "frames on the card");

run("tc", "DeckLinkTimecodeSet", "", "10:00:00:00");
run("caption", "DeckLinkCaption", "", "HELLO WORLD");
waitFor(function () { return completed() > marks.caption + 30; }, 5000, "the caption out");
run("afd", "DeckLinkAFD", "", "9");
run("splice", "DeckLinkSpliceStart", "", "30");
run("anc", "DeckLinkAncSend", "", "51 54 01 02 03 @12");
run("tally", "DeckLinkCameraNumber", cam, "1");
run("iris", "DeckLinkCameraControl", "", "1 Iris 0.5");
waitFor(function () { return completed() > marks.iris + 12; }, 5000, "the packets out");
marks.teletext = completed();
kvn.updateSettings(JSON.stringify({ext: {decklink: {sdi: {teletext: true}}}}));
run("cyrillic", "DeckLinkCaption", "", "\u041f\u0440\u0438\u0432\u0435\u0442");
marks.hdr = completed();
kvn.updateSettings(JSON.stringify({ext: {decklink: {sdi: {hdr: "HLG"}}}}));
waitFor(function () { return completed() > marks.hdr + 40; }, 6000, "the subtitles and HDR out");

// What the status and the loop input saw meanwhile.
var out = status().outputs;
expectEqual(out.length, 1, "one output in the status");
expectEqual([out[0].external, out[0].device, out[0].caps.ancillary, out[0].caps.hdrMetadata],
            [1, "Duo", true, true], "External 1 on Duo");
expectTrue(out[0].card && out[0].card.frames > 0, "the card's figures: " + JSON.stringify(out[0].card));
expectTrue(out[0].packets["6101"] > 0 && out[0].packets["4404"] > 0 && out[0].packets["5152"] > 0,
           "the packets sent: " + JSON.stringify(out[0].packets));
var back = JSON.parse(kvn.route("sdi", "/sdi/input/" + loop));
var kinds = (back.anc || []).map(function (a) { return a.id; });
expectTrue(kinds.indexOf("6101") >= 0 && kinds.indexOf("4105") >= 0, "the loop brings the packets back: " + kinds);
expectEqual(kvn.exec("DeckLinkOutputStop", "", "1"), "", "External 1 stopped");
kvn.log("sdi-marks " + JSON.stringify(marks));
"sdi out ok";
