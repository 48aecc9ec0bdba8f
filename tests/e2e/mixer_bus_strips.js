// The docked Audio Mixer on a laptop's screen with seven inputs with sound,
// opened by its button: routing bus A to a device ("Enabled", as the Audio
// Outputs page does on OK) adds bus A's strip after the Master and leaves
// every input strip in the flow in its order, on the very turn of the
// change and every turn after it (they were all taken out and built again
// a few a turn, so the strips under the pointer changed while it did);
// routing it off again takes only that strip away. The input strips' Master
// bus buttons read "Master" (tesseract on the window's picture).
// screen: 1366x768 1
// peers: desktop
var work = kvn.readFile("work-folder.txt");
while (show().inputs.length > 0)
    kvn.exec("RemoveInput", show().inputs[0].key);
var titles = [];
for (var i = 1; i <= 7; ++i) {
    var key = kvn.addInput("AudioFile", JSON.stringify({path: work + "/tone.wav"}));
    kvn.patchInput(key, JSON.stringify({title: "Tone " + i}));
    titles.push("Tone " + i);
}
// The strips shown, in the flow's reading order, each named by its first
// label that is not its number.
function flow() {
    var strips = [], current = null;
    kvn.dumpWidgets("", 16).split("\n").forEach(function (line) {
        var strip = /kvn::Strip '[^']*' (-?\d+),(-?\d+) /.exec(line);
        if (strip) {
            current = {x: Number(strip[1]), y: Number(strip[2]), name: ""};
            strips.push(current);
            return;
        }
        var label = /QLabel '([^']*)'/.exec(line);
        if (current && !current.name && label && !/^\d*$/.test(label[1]))
            current.name = label[1];
    });
    return strips.sort(function (a, b) { return a.y - b.y || a.x - b.x; }).map(function (s) { return s.name; });
}
function inputsOf(names) { return names.filter(function (n) { return /^Tone /.test(n); }); }

expectTrue(kvn.clickTip("", "Show or hide audio mixer pane"), "the Audio Mixer button");
waitFor(function () { return inputsOf(flow()).length === 7; }, "seven input strips: " + flow());
var before = flow();
expectEqual(inputsOf(before), titles, "the input strips in the show's order");

var turns = [];
kvn.updateSettings(JSON.stringify({audioOutputs: {buses: {A: {device: "Enabled"}}}}));
turns.push(flow());  // the turn of the change itself
for (var t = 0; t < 20; ++t) {
    kvn.sleep(20);
    turns.push(flow());
}
turns.forEach(function (names, n) {
    expectEqual(inputsOf(names), titles, "turn " + n + " after bus A: " + names);
});
var after = turns[turns.length - 1];
expectEqual(after.length, before.length + 1, "one strip more: " + after);
kvn.log("flow after bus A: " + after);
expectEqual(after.indexOf("Master") + 1, after.indexOf(after.filter(function (n) { return /^(Bus )?A$/.test(n); })[0]),
            "bus A's strip after the Master: " + after);

// Each input strip's Master bus button reads the bus's name (an "M" beside
// the speaker read as Mute), whole inside its strip beside bus A's button.
var masters = [];
rects(kvn.tipButtons("", "Master")).forEach(function (m) {
    if (!masters.some(function (n) { return JSON.stringify(n) === JSON.stringify(m); }))
        masters.push(m);
});
var strips = rects(kvn.widgetRects("", "kvn::Strip"));
expectEqual(masters.length, 7, "a Master button on each input strip: " + kvn.tipButtons("", "Master"));
masters.forEach(function (m) {
    expectTrue(strips.some(function (s) { return m.x >= s.x && m.x + m.w <= s.x + s.w; }), "inside its strip: " + JSON.stringify(m));
});
var main = kvn.windows().split("|").filter(function (t) { return /^Kavren( - |$)/.test(t); })[0];
expectTrue(kvn.snapshotWindow(main, "bus-buttons.png"), "the mixer's picture");
kvn.log("expect-text bus-buttons.png " + [masters[0].x, masters[0].y, masters[0].w, masters[0].h].join(",") + " Master");

kvn.updateSettings(JSON.stringify({audioOutputs: {buses: {A: {device: "None"}}}}));
expectEqual(flow(), before, "bus A off: the strips as before");
"mixer bus strips ok";
