// What multiview 1 shows, as the engine hands it to the compositor (test
// hook "multiview"), and the programme tile's tally frame as drawn: the
// judge reads the pixels of the saved view.
function run(fn, input, value) { expectEqual(kvn.exec(fn, input || "", value || ""), "", fn); }
function overlay() { return JSON.parse(kvn.hook("multiview", "1")); }
function views(o) { return o.tiles.map(function (t) { return t.view; }); }

// An empty show: the three inputs below are inputs 1, 2 and 3.
JSON.parse(kvn.state()).inputs.forEach(function (input) { run("RemoveInput", input.key); });
var red = kvn.addInput("Colour", '{"colour":"#FF0000"}');
var blue = kvn.addInput("Colour", '{"colour":"#0000FF"}');
var green = kvn.addInput("Colour", '{"colour":"#00FF00"}');
kvn.patchInput(red, '{"title":"Red"}');
kvn.patchInput(blue, '{"title":"Blue"}');
run("Cut", red);
run("PreviewInput", red);  // on preview and on air at once
kvn.updateSettings(JSON.stringify({alerts: {noRecording: true}, outputs: {multiView: [{preset: 0, headings: "Input",
    slots: [{type: "Input", source: "Input3"}, {type: "Input", source: "1"}, {type: "Input", source: "Blue"}]}]}}));
kvn.sleep(200);
expectEqual(kvn.hook("multiview", "1"), "null", "nobody watches the multiview");

kvn.watchView("MultiView", true);
var o = eventually(function () {
    var drawn = overlay();
    expectEqual(drawn && drawn.layout, 0, "layout");
    return drawn;
});
expectEqual(views(o), ["preview", "output", green, red, blue, "", "", "", "", ""],
            "preview, output, the three slots, then inputs beyond the last: none");
expectEqual(o.tiles[1].label, "1 Red", "the programme tile with headings Input");
expectEqual(o.tiles[0].label, "1 Red", "the preview tile with headings Input");
expectEqual(o.tiles.map(function (t) { return t.tally; }), [1, 2, 0, 2, 0, 0, 0, 0, 0, 0],
            "tally: the input on preview and on air is on air");
expectEqual(o.tiles[4].label, "2 Blue", "a slot naming an input by title");
expectEqual(o.tiles[1].levelLeft >= 0 && o.tiles[0].levelLeft === -1, true, "only the output is metered");
expectEqual([o.previewColour, o.programColour], ["#E08000", "#C00000"], "tally colours");

// The alert blinks: the status alert for 500 ms, then nothing for 500 ms.
// Samples are stamped with the wall clock; some phase of a one-second
// period must explain every sample that is not close to a change.
var samples = [];
for (var begin = Date.now(); Date.now() - begin < 2500; kvn.sleep(70)) {
    var before = Date.now();
    var alert = overlay().alert;
    var after = Date.now();
    samples.push({t: (before + after) / 2, slack: (after - before) / 2 + 30, alert: alert});
}
function explains(phase) {
    return samples.every(function (s) {
        var at = ((s.t - phase) % 1000 + 1000) % 1000;
        if (Math.min(at, Math.abs(at - 500), 1000 - at) < s.slack)
            return true;
        return s.alert === (at < 500 ? "NO RECORDING" : "");
    });
}
var blinks = false;
for (var phase = 0; phase < 1000 && !blinks; phase += 5)
    blinks = explains(phase);
var phases = {};
samples.forEach(function (s) { phases[s.alert] = true; });
expectEqual(Object.keys(phases).sort(), ["", "NO RECORDING"], "the alert's two phases");
if (!blinks)
    throw new Error("the alert does not blink every 500 ms: " + JSON.stringify(samples));

// The programme tile's frame and label bar in the programme colour, then in
// one of the operator's choosing (1920 x 1080, layout 0: the output block
// starts at x 995.1, y 3, its label bar ends at y 36.75).
kvn.viewPixels("MultiView", "0,0", "mv_default.png");
kvn.log("expect-pixel mv_default.png 996,270 #C00000 8");
kvn.log("expect-pixel mv_default.png 1800,20 #C00000 8");
kvn.log("expect-pixel mv_default.png 1440,286 #FF0000 30");
kvn.updateSettings(JSON.stringify({display: {outputColour: "#00ff00"}}));
eventually(function () { expectEqual(overlay().programColour, "#00ff00", "an output colour of the operator's"); });
// Saved once the multiview's frame and label bar are drawn in it.
waitFor(function () {
    return kvn.viewPixels("MultiView", "996,270;1800,20").split(";").every(function (p) {
        return nearHex(p.split(",").map(Number), "00FF00", 8);
    });
}, "the multiview in the operator's colour", 20000);
kvn.viewPixels("MultiView", "0,0", "mv_green.png");
kvn.log("expect-pixel mv_green.png 996,270 #00FF00 8");
kvn.log("expect-pixel mv_green.png 1800,20 #00FF00 8");
kvn.watchView("MultiView", false);
eventually(function () { expectEqual(kvn.hook("multiview", "1"), "null", "nobody watches the multiview any more"); });
"multiview overlay ok";
