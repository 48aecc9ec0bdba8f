// Fill and key on the simulated 1080p25 cards of decklink_key.setup.sh: an
// input made on the Add Input Camera page with "Key from" the card's second
// channel is overlay 1 over a blue programme, green on the left half where
// the key is white and blue on the right; /api/kavren lists it paired on
// the hardware clocks with the rig's skew. A key that loses its signal
// shows the fill transparent until it comes back; keys of another rate or
// size, the fill's own device, a missing and a busy key device are named
// in the status line. The snapshots are judged by their decoded pixels.
// env: KVN_DECKLINK_SIM=rig.json
var dialog = "Input Select";
var skewMs = 2.5;  // the rig's skew between the key's and the fill's timestamps
function fillKey(key) {
    return JSON.parse(kvn.hook("stateJson")).fillKey.filter(function (e) { return e.key === key; })[0] || null;
}
function deckLink(fill, key, resolution, label) {
    var params = {connection: "Default", audio: false, audioInput: "Default", keyDevice: "name:" + key + "#1",
                  keyLabel: label || key};
    return kvn.addInput("DeckLink", JSON.stringify({deviceId: "name:" + fill + "#1", deviceLabel: fill,
                                                    resolution: resolution || "1080p25", params: params}));
}
function waitError(key, text) {
    waitFor(function () { return input(key).error === text; }, 10000, "'" + text + "': " + input(key).error);
}
var snapshots = 0;
// Saves what /snapshot.jpg answers once the Output shows the points, and
// names the pixels the judge must find in it (within 10). The overlay
// channel cuts (no fade to wait out).
function expectSnapshot(what, points) {
    var where = points.map(function (p) { return p[0] + "," + p[1]; }).join(";");
    try {
        waitFor(function () { return outputIs(points); }, 20000, what);
    } catch (e) {
        throw new Error(e.message + ": " + kvn.outputPixels(where));
    }
    // The snapshot's own read-back comes a few frames behind: they are counted.
    kvn.renderGapsStart();
    waitForFrames(6, "frames after " + what);
    var file = "snapshot" + (++snapshots) + ".jpg";
    expectEqual(kvn.hook("snapshot", "640|" + file + "|output"), "ok", "the snapshot " + what);
    points.forEach(function (p) {
        kvn.log("expect-pixel " + file + " " + (p[0] / 3) + "," + (p[1] / 3) + " " + p[2] + " 10");
    });
}
var green = "#008000", blue = "#0000FF";

kvn.updateSettings(JSON.stringify({display: {outputSize: "1920x1080", frameRate: "PAL 25p"}}));
var overlays = show().overlaySettings;
overlays[0].effect = "Cut";
kvn.updateState(JSON.stringify({overlaySettings: overlays}));
var programme = kvn.addInput("Colour", '{"colour":"#0000FF"}');
expectEqual(kvn.exec("Cut", programme), "", "Cut to blue");

// The pair whose key loses its signal comes first (its timeline counts
// from the rig's first capture): overlay 1 over the blue programme. Its
// key goes at 2.5 s and comes back at 6 s.
var lost = deckLink("Quad (1)", "Quad (2)");
expectEqual(kvn.exec("OverlayInput1In", lost), "", "the first pair as overlay 1");
waitError(lost, "Key: No Signal");
var away = fillKey(lost);
expectEqual(away.state, "Key: No Signal", "the state while the key is away");
expectSnapshot("the fill without its key is transparent", [[960, 540, blue], [480, 540, blue]]);
waitFor(function () { return fillKey(lost).keyless > away.keyless; }, 3000, "fills without key counted");
waitFor(function () { return input(lost).error === undefined; }, 10000, "the key back: " + input(lost).error);
waitFor(function () { return fillKey(lost).state === "Paired"; }, 3000, "paired again");
var back = fillKey(lost).pairs;
waitFor(function () { return fillKey(lost).pairs > back; }, 3000, "pairs again");
expectSnapshot("the key back", [[480, 540, green], [1440, 540, blue]]);
kvn.exec("RemoveInput", lost);

// Duo (1) with Key from Duo (2), made on the Camera page.
kvn.openInputSelectModeless("Camera");
waitFor(function () { return kvn.comboItems(dialog, 0).indexOf("Duo (1)") >= 0; }, 10000, "the cards listed");
var devices = kvn.comboItems(dialog, 0).replace(/^\*/, "").replace(/\|\*/g, "|").split("|");
var fillAt = -1;
devices.forEach(function (text, i) { if (text.indexOf("Duo (1)") === 0) fillAt = i; });
expectTrue(fillAt >= 0 && kvn.pickCombo(dialog, 0, fillAt), "Duo (1) among " + devices);
var keys = kvn.comboItems(dialog, 5).replace(/^\*/, "").replace(/\|\*/g, "|").split("|");
var keyAt = keys.indexOf("Duo (2)");
expectTrue(keyAt >= 0 && kvn.pickCombo(dialog, 5, keyAt), "Key from Duo (2) among " + keys);
// OK makes one input: a new one, or a free placeholder filled in place.
var before = {};
show().inputs.forEach(function (i) { before[i.key] = i.type; });
function madeInputs() { return show().inputs.filter(function (i) { return before[i.key] !== i.type; }); }
expectTrue(kvn.clickButton(dialog, "OK"), "OK");
waitFor(function () { return madeInputs().length === 1; }, 3000, "the keyed input made: " + kvn.widgetTexts(dialog));
var keyed = madeInputs()[0];
expectEqual(keyed.title, "Duo (1) + Key", "the keyed input's title");
expectEqual([keyed.source.params.keyDevice, keyed.source.params.keyLabel], ["name:Duo (2)#1", "Duo (2)"],
            "its key device");

expectEqual(kvn.exec("OverlayInput1In", keyed.key), "", "the keyed input as overlay 1");
expectSnapshot("the key's white half shows the green fill", [[480, 540, green], [1440, 540, blue]]);
waitFor(function () { var e = fillKey(keyed.key); return e && e.pairs > 25; }, 5000, "a second of pairs");
var first = fillKey(keyed.key);
expectEqual([first.state, first.clock, first.keyDevice, first.keyLive], ["Paired", "hardware", "Duo (2)", true],
            "the pair in /api/kavren: " + JSON.stringify(first));
expectTrue(Math.abs(first.skewMs - skewMs) <= 1, "the mean skew " + first.skewMs + " ms against the rig's " + skewMs);
expectTrue(first.fillDropped === 0, "no fill dropped: " + JSON.stringify(first));
waitFor(function () { return fillKey(keyed.key).pairs > first.pairs + 10; }, 5000, "the pairs grow");
expectEqual(input(keyed.key).error, undefined, "no status line while paired");

// Keys that cannot serve their fill say why.
waitError(deckLink("Quad (3)", "Quad (4)", "1080p50"), "Key: 25.00 fps, the fill is 50.00 fps");
waitError(deckLink("Mini (1)", "Mini (2)"), "Key: 1280x720, the fill is 1920x1080");
// One fill device, one input at a time: each replaces the last in the same turn.
var solo = deckLink("Solo", "Solo");
waitError(solo, "Key: the key needs a connector of its own");
expectEqual(fillKey(solo).state, "Key: the key needs a connector of its own", "its state");
kvn.exec("RemoveInput", solo);
solo = deckLink("Solo", "Gone");
waitError(solo, "Key: DeckLink device not found: Gone");
kvn.exec("RemoveInput", solo);
solo = deckLink("Solo", "Busy");
waitError(solo, "Key: unable to open Busy (the device may be in use)");
"decklink key ok";
