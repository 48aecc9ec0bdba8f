// The custom inputs' pages in the real program: the Add Input dialog's
// "Custom (Python)" page makes "Custom - tone" from the example; on the
// Custom tab a port wired to input 1 shows in /custom. Then the control
// panel of an input whose controls are the operator's own (no script
// runs): opened from the card menu, seven
// knobs, a pad and a slider laid out in their grid, a knob dragged 80 px up
// stores 7.5 (read back from /custom), and a grab of the window for the
// check, which finds the pad's marker where the stored value puts it.
var dialog = "Input Select";
kvn.openInputSelectModeless("Custom (Python)");
waitFor(function () { return kvn.windows().indexOf(dialog) >= 0; }, "the Add Input dialog", 5000);
kvn.sleep(300);
expectTrue(kvn.pickCombo(dialog, 0, 3), "the tone example chosen");  // invert, pass-through, solid, tone
expectTrue(kvn.clickButton(dialog, "OK"), "OK");
waitFor(function () { return show().inputs.some(function (i) { return i.title === "Custom - tone"; }); },
        "Custom - tone created", 5000);
var tone = show().inputs.filter(function (i) { return i.title === "Custom - tone"; })[0];
expectEqual([tone.type, tone.source.params.script, tone.source.params.size], ["Custom", "example:tone.py", "Half"],
            "what the page stored");

// A port of the operator's own, wired on the Custom tab to the first other
// input (the new input took the show's first free placeholder).
var first = show().inputs.filter(function (i) { return i.key !== tone.key; })[0].key;
kvn.patchInput(tone.key, JSON.stringify({source: {params: {ports: [{name: "cam", kind: "video"}]}}}));
kvn.openInputSettings(tone.key, "Custom");
var settings = "Custom - tone";
waitFor(function () { return kvn.widgetTexts(settings).indexOf("Inputs of the script") >= 0 || kvn.windows().indexOf(settings) >= 0; },
        "the settings window", 5000);
kvn.sleep(300);
function port() {
    var c = JSON.parse(kvn.route("custom")).filter(function (i) { return i.key === tone.key; })[0];
    return c.ports.filter(function (p) { return p.name === "cam"; })[0];
}
expectTrue(kvn.pickCombo(settings, 2, 1), "input 1 chosen for cam: " + kvn.dumpWidgets(settings, 14));
waitFor(function () { return port().source === "in:" + first; }, "cam wired: " + JSON.stringify(port()), 3000);
kvn.closeWindows();

// The card's menu, grabbed for the check, which reads the three custom
// items in their order with tesseract.
kvn.sleep(300);
var card = rects(kvn.widgetRects("", "kvn::InputCard"))[input(tone.key).number - 1];
kvn.capturePopup("menu.png", 400, "");
expectEqual(kvn.mouse("", card.x + Math.floor(card.w / 2), card.y + 58, "right"), "kvn::MonitorView",
            "the right press lands on the card's picture");
eventually(function () { expectTrue(kvn.fileExists("menu.png"), "the menu grabbed"); });
var knobs = [1, 2, 3, 4, 5, 6, 7].map(function (n) {
    return {name: "k" + n, type: "knob", min: 0, max: 10, default: 2.5};
});
var key = kvn.addInput("Custom", JSON.stringify({params: {controls: knobs.concat([
    {name: "pos", type: "xy", default: [0.25, 0.75]},
    {name: "level", type: "slider", min: 0, max: 1, default: 0.5}])}}));
function custom() { return JSON.parse(kvn.route("custom")).filter(function (i) { return i.key === key; })[0]; }
function value(name) { return custom().controls.filter(function (c) { return c.name === name; })[0].value; }

expectEqual(kvn.inputMenu(key, "Custom Controls"), "Custom Controls…", "the card menu's first custom item");
var title = "Custom Controls — ";
waitFor(function () { return kvn.windows().indexOf(title) >= 0; }, "the panel window", 5000);
var dials = eventually(function () {
    var knobs = rects(title, "kvn::custom::KnobW");
    expectEqual(knobs.length, 7, "seven knobs");
    return knobs;
});
expectEqual(dials.slice(1, 6).every(function (r) { return r.y === dials[0].y; }), true, "six knobs in the first row");
expectTrue(dials[1].x > dials[0].x && dials[5].x > dials[4].x, "left to right");
expectTrue(dials[6].y > dials[0].y && dials[6].x === dials[0].x, "the seventh under the first");
expectEqual([dials[0].w, dials[0].h], [58, 58], "the knob's size");
var pad = rectOf(title, "kvn::custom::XYPad");
expectEqual([pad.w, pad.h], [116, 116], "the pad's size");
expectTrue(Math.abs(pad.y - dials[6].y) <= 2 && pad.x > dials[6].x + 58, "the pad beside the seventh knob, row 1: " + JSON.stringify([pad, dials[6]]));
var slider = rectOf(title, "QSlider");
expectTrue(slider.y > pad.y + pad.h, "the slider's row below the dials");

// Dragged 80 px up from 0.25 on 0..10.
var k = dials[0];
kvn.drag(title, k.x + 29, k.y + 29, k.x + 29, k.y + 29 - 80, 8);
waitFor(function () { return value("k1") === 7.5; }, "k1 at 7.5: " + JSON.stringify(value("k1")), 3000);

kvn.sleep(200);
expectTrue(kvn.snapshotWindow(title, "panel.png"), "the window grabbed");
// The marker's centre, in the grab: the pad's area is inset by 1.
kvn.log("marker " + Math.round(pad.x + 1 + 114 * 0.25) + " " + Math.round(pad.y + 1 + 114 * 0.75));
"custom pages ok";
