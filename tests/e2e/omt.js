// OMT inputs on the stand-in OMT library (KVN_OMT_DIR names its folder)
// against omt.peers.sh's four sources. One input shown as an overlay over
// blue: BGRA with the alpha and premultiplied flags and UYVA show their
// colour where opaque and the blue where transparent; a 720-line source
// that names no colour space is decoded as BT.709. OMTSelectSourceByIndex
// picks from the sorted list ("0", "1" and "x" the first), an index beyond
// it fails; a mono 44.1 kHz source is heard in stereo at 48 kHz; OMTPreviewOn
// reaches the source as flags 1 and a cut as programme tally within 500 ms.
// omt.check.sh judges the bars and the recording with ffmpeg.
function published(id) { return kvn.fileExists("pub-" + id + ".out") ? kvn.readFile("pub-" + id + ".out") : ""; }
function toldLine(id, text) {
    return published(id).split("\n").some(function (l) { return l === text; });
}
function waitMs(ms) {
    var until = Date.now() + ms;
    while (Date.now() < until)
        kvn.sleep(Math.min(100, until - Date.now()));
}

kvn.updateSettings(JSON.stringify({
    display: {outputSize: "1280x720", frameRate: "PAL 25p"},
    recording: {folder: "rec", wavRecord: true,
                recorders: [{format: "MP4", size: "320x180", frameRate: "", bitRateMbps: 1, hwEncoder: false}]}
}));
while (show().inputs.length > 0)
    kvn.exec("RemoveInput", show().inputs[0].key);

var blue = kvn.addInput("Colour", '{"colour":"#0000FF"}');
expectEqual(kvn.exec("Cut", blue), "", "blue on air");
var cam = kvn.addInput("OMT", '{"deviceLabel":"OMT CAM"}');
waitFor(function () { return input(cam).width === 320; }, 15000, "OMT CAM's pictures: " + JSON.stringify(input(cam)));
expectEqual(kvn.exec("OverlayInput1In", cam), "", "the OMT input as overlay 1");
expectOutput("premultiplied BGRA over blue", [[320, 360, "#FF0000"], [960, 360, "#0000FF"]]);

expectEqual(kvn.exec("OMTSelectSourceByName", cam, "OMT UYVA"), "", "to the UYVA source");
expectEqual([input(cam).source.deviceLabel, input(cam).title], ["OMT UYVA", "OMT UYVA"],
            "the source and the title named after the old one");
expectOutput("UYVA over blue", [[320, 360, "#00FF00"], [960, 360, "#0000FF"]]);

// The sorted list: "OMT 720", "OMT CAM", "OMT MONO", "OMT UYVA".
waitFor(function () { return JSON.parse(kvn.omtSources()).length === 4; }, 10000, "four sources: " + kvn.omtSources());
expectEqual(JSON.parse(kvn.omtSources()), ["OMT 720", "OMT CAM", "OMT MONO", "OMT UYVA"], "the sources found");
["0", "x", "1"].forEach(function (value) {
    kvn.patchInput(cam, JSON.stringify({source: {deviceLabel: "OMT CAM"}}));
    expectEqual(kvn.exec("OMTSelectSourceByIndex", cam, value), "", "index \"" + value + "\"");
    expectEqual(input(cam).source.deviceLabel, "OMT 720", "index \"" + value + "\" is the first");
});
expectEqual(kvn.exec("OMTSelectSourceByIndex", cam, "9"), "OMT source index out of range (4 sources found)", "index 9");
expectEqual(kvn.exec("OMTSelectSourceByName", cam, ""), "Value (OMT source name) is required", "no name");
expectEqual(kvn.exec("OMTPreviewOn", blue), "OMTPreviewOn needs an OMT input (Input parameter or the Preview input)",
            "a Colour input");
waitFor(function () { return input(cam).width === 1280; }, 15000, "the 720-line pictures");
waitMs(500);
expectTrue(kvn.saveOutput("bars720.png"), "the 720-line bars saved");

// Sound, tally and the preview stream on the mono source.
expectEqual(kvn.exec("OverlayInput1Out"), "", "the overlay off");
expectEqual(kvn.exec("OMTSelectSourceByName", cam, "OMT MONO"), "", "to the mono source");
waitFor(function () { return input(cam).hasAudio === true && input(cam).width === 320; }, 15000,
        "the mono source's sound: " + JSON.stringify(input(cam)));
waitFor(function () { return published("mono").indexOf("connect ") >= 0; }, 10000, "the receiver at the source");
expectEqual(kvn.exec("OMTPreviewOn", cam), "", "OMTPreviewOn");
waitFor(function () { return toldLine("mono", "flags 1"); }, 10000, "the preview stream asked for: " + published("mono"));
expectEqual(kvn.exec("OMTPreviewOff", cam), "", "OMTPreviewOff");
waitFor(function () { return toldLine("mono", "flags 0"); }, 10000, "the full stream asked for again");
var cutAt = Date.now();
expectEqual(kvn.exec("Cut", cam), "", "the OMT input on air");
waitFor(function () { return toldLine("mono", "tally 1 0"); }, 10000, "programme tally: " + published("mono"));
var took = Date.now() - cutAt;
kvn.log("programme tally told after " + took + " ms");
expectTrue(took <= 500, "programme tally within 500 ms, not " + took + " ms");

waitMs(1000);  // the input's sound buffer settles
expectEqual(kvn.exec("StartRecording"), "", "the recording starts");
waitMs(2000);
expectEqual(kvn.exec("StopRecording"), "", "the recording stops");
waitFor(function () { return (kvn.hook("outputs.log").match(/ finished: /g) || []).length >= 2; }, 20000,
        "the recordings finish");
"omt ok";
