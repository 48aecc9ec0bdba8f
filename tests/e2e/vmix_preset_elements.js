// The element groups of a vendor preset on the real program: sound (fader
// and bus C from VolumeF 0.0625, the compressor, the 1 kHz band, AudioBusA),
// a green-keyed still and a cropped, bordered layer on the Output, ten
// layers per input, two triggers, a title's two item fields in its picture;
// then saves: untouched, after SetVolume 100, after moving a trigger, after
// SetLayer on a Colour input. Judged by the /statejson document, the Output's
// pixels (ffmpeg on saveOutput PNGs), tesseract, and the saved files with
// diff and xmllint (vmix_preset_elements.check.sh).
// args: elements.vmix
waitFor(function () { return show().inputs.length === 5; }, 10000, "the five inputs");
var s = show();
function byTitle(t) { return s.inputs.filter(function (i) { return i.title === t; })[0]; }
var host = byTitle("Host"), keyed = byTitle("Keyed"), blue = byTitle("Blue"), spare = byTitle("Spare"), lower = byTitle("Lower");

// /statejson as curl reads it from the program's web server (the peers).
var peers = JSON.parse(kvn.readFile("test-peers.json"));
kvn.updateSettings(JSON.stringify({web: {enabled: true, port: peers.http, tcpPort: peers.tcp, enhancedSecurity: false}}));
var asked = 0;
function statejson() {
    asked++;
    kvn.hook("snapshotPng", "req-" + asked + "-GET~statejson.png");
    var answer = "resp-" + asked + ".txt";
    waitFor(function () { return kvn.fileExists(answer); }, 30000, "the answer to /statejson");
    var page = kvn.readFile(answer);
    return page.indexOf("200 ") === 0 ? JSON.parse(page.slice(4)) : null;
}
var state = null;
waitFor(function () { return (state = statejson()) !== null; }, 10000, "the web server answering");
var hostState = state.inputs.filter(function (i) { return i.key === host.key; })[0];
expectTrue(Math.abs(hostState.volume - 50) < 1e-6, "fader 50 in /statejson: " + hostState.volume);
expectTrue(Math.abs(host.audio.busVolume.C - 50) < 1e-6, "bus C 50: " + JSON.stringify(host.audio.busVolume));
expectEqual([host.audio.compressor.enabled, host.audio.compressor.ratio, host.audio.buses.A], [true, 4, true], "the compressor and bus A");
expectTrue(Math.abs(host.audio.compressor.threshold + 20) < 1e-6, "the threshold in dB: " + host.audio.compressor.threshold);
expectEqual(host.audio.eq.bands.map(function (b) { return [b.freq, b.gain]; }), [[1000, 6]], "the 1 kHz band");
expectEqual([s.audio.buses.A.name, s.audio.buses.A.sendToMaster, s.audio.buses.A.volume], ["Stream", true, 50], "AudioBusA");
expectEqual(s.overlaySettings[1].effect, "BarnDoor", "overlay 2's effect");
s.inputs.forEach(function (i) { expectEqual(i.layers.length, 10, "ten layers of " + i.title); });
expectEqual([host.layers[0].input, host.layers[1].input, host.layers[3].input], [keyed.key, blue.key, undefined], "the layer inputs");
expectEqual([host.layers[1].cropping, host.layers[1].border.thickness, host.layers[1].border.colour], [true, 8, "#FFFF00"], "the cropped layer");
expectEqual([keyed.colourKey.enabled, keyed.colourKey.colour], [true, "#00FF00"], "the green key");
expectEqual(host.triggers.map(function (t) { return t.trigger + " " + t.function; }), ["OnTransitionIn Fade", "OnTransitionOut Cut"], "the triggers");
expectEqual(lower.gt.fields.filter(function (f) { return f.type === "Text"; }).map(function (f) { return f.name + "=" + f.value; }),
            ["Headline.Text=KAVREN", "Description.Text=PRESETS"], "the title's fields");

// Host on air: the keyed still's green half shows the black below, its red
// half stays; the blue quarter lost its left tenth to the red below, and
// its border is yellow at the cut edge.
var BLACK = "#000000", RED = "#FF0000", BLUE = "#0000FF", YELLOW = "#FFFF00";
expectEqual(kvn.exec("Cut", host.key), "", "Cut to Host");
expectOutput("the keyed still and the cropped layer",
             [[80, 90, BLACK], [240, 90, BLACK], [480, 90, RED], [344, 300, RED], [356, 300, YELLOW], [372, 300, BLUE], [560, 300, BLUE]]);

expectEqual(kvn.exec("SavePreset", "", "saved.vmix"), "", "saving untouched");
expectEqual(kvn.exec("SetVolume", host.key, "100"), "", "SetVolume 100");
waitFor(function () { return input(host.key).audio.volume === 100; }, "fader 100");
expectEqual(kvn.exec("SavePreset", "", "volume.vmix"), "", "saving after SetVolume");
var moved = input(host.key).triggers.slice().reverse();
kvn.patchInput(host.key, JSON.stringify({triggers: moved}));
waitFor(function () { return input(host.key).triggers[0].trigger === "OnTransitionOut"; }, "the moved trigger");
expectEqual(kvn.exec("SavePreset", "", "moved.vmix"), "", "saving after the move");
expectEqual(kvn.exec("SetLayer", spare.key, "4," + blue.key), "", "SetLayer 4 of Spare");
waitFor(function () { return input(spare.key).layers[3].input === blue.key; }, "Spare's layer 4");
expectEqual(kvn.exec("SavePreset", "", "layer.vmix"), "", "saving after SetLayer");

expectEqual(kvn.exec("Cut", lower.key), "", "Cut to the title");
waitFor(function () { return show().active === lower.key; }, "the title on air");
// Its animation in has ended when the headline's band keeps its colour.
var band = null;
waitFor(function () {
    kvn.sleep(250);
    var now = outputPixel(300, 272).join(",");
    var settled = now === band && now !== "0,0,0";
    band = now;
    return settled;
}, "the title settled", 10000);
expectTrue(kvn.saveOutput("title.png"), "saveOutput title.png");
kvn.log("expect-text title.png 40,255,380,35 KAVREN");
kvn.log("expect-text title.png 40,284,290,22 PRESETS");
"ok";
