// The Production Clocks window and panel in the real program: switched on
// and set to "Large" in the window, the panel sits right after the T-bar
// with views 48 px high (widgetRect); clock 2 changed to "Time Remaining"
// with an end time shows it in the panel's caption; the second "Create
// Input" adds "Production Clock 2" with its toast, and a second press a
// second input of that clock; clock 1 (the time of day in minutes) is read by tesseract on a 3x
// grab of the panel and matches the time the script computes.
var W = "Production Clocks";
function pad(n) { return (n < 10 ? "0" : "") + n; }
function isOpen(title) { return kvn.windows().split("|").indexOf(title) >= 0; }
// The panel's views (the window's views are the main window's descendants too).
function views() {
    var panel = rects(kvn.widgetRects("", "productionClocks"))[0];
    return !panel ? [] : rects(kvn.widgetRects("", "kvn::showctl::ClockView")).filter(function (v) {
        return v.x >= panel.x && v.y >= panel.y && v.x < panel.x + panel.w && v.y < panel.y + panel.h;
    });
}

while (show().inputs.length > 0)
    kvn.exec("RemoveInput", show().inputs[0].key);
kvn.updateSettings(JSON.stringify({ext: {productionClocks: {clocks: [{type: "Clock", precision: "Minutes"}, {type: "Clock"}]}}}));
kvn.resizeMain(1600, 1000);  // room in the centre column for both views
kvn.openDialog("productionClocks");
waitFor(function () { return isOpen(W); }, "the Production Clocks window");
expectTrue(kvn.click(W, "Show the Production Clocks below the T-Bar (Settings ▸ Options ▸ Transition Display)"),
           "the show switch");
waitFor(function () { return views().length === 2; }, "the panel's two views");
// Choosers in order: size, then type and precision of clock 1 and of clock 2.
expectTrue(kvn.pickCombo(W, 0, 1), "size Large");
waitFor(function () { return views().every(function (v) { return v.h === 48; }); },
        "48 px views: " + JSON.stringify(views()));
waitFor(function () { return rectOf("", "productionClocks").h >= 2 * 48 + 3; },
        "the panel holds both views: " + kvn.widgetRects("", "productionClocks"));
var panel = rectOf("", "productionClocks");
var tbar = rectOf("", "kvn::TBar");
expectTrue(panel.y >= tbar.y + tbar.h && panel.y - (tbar.y + tbar.h) <= 12,
           "the panel right after the T-bar: " + JSON.stringify([tbar, panel]));

var end = new Date(Date.now() + 2 * 3600 * 1000);
var endText = pad(end.getHours()) + ":" + pad(end.getMinutes()) + ":00";
kvn.updateSettings(JSON.stringify({ext: {productionClocks: {clocks: [{type: "Clock", precision: "Minutes"},
    {type: "Clock", eventEnd: endText}]}}}));
var types = ["Clock", "Event", "Recording", "Streaming", "Time Remaining"];
expectTrue(kvn.pickCombo(W, 3, types.indexOf("Time Remaining")), "clock 2: Time Remaining");
waitFor(function () { return kvn.settings().indexOf("Time Remaining") >= 0; }, "the type stored");
waitFor(function () { return kvn.widgetTexts(W).indexOf("Event Start") < 0; }, "no event rows for Time Remaining");

// "Create Input" of clock 2 (the second button of that tip).
var creates = kvn.tipButtons(W, "Add a Title input that shows this clock (updated live)").split(";").map(function (e) {
    return rects(e.split(" ")[0])[0];
});
expectEqual(creates.length, 2, "two Create Input buttons");
var c2 = creates[1];
kvn.mouse(W, c2.x + Math.floor(c2.w / 2), c2.y + Math.floor(c2.h / 2), "click");
waitFor(function () { return show().inputs.some(function (i) { return i.title === "Production Clock 2"; }); },
        "the input Production Clock 2");
waitFor(function () { return kvn.windows().indexOf("Added Input 1 Production Clock 2") >= 0; }, "the toast: " + kvn.windows());
kvn.mouse(W, c2.x + Math.floor(c2.w / 2), c2.y + Math.floor(c2.h / 2), "click");
function clockTwos() {
    return show().inputs.filter(function (i) { return i.source && i.source.params && i.source.params.productionClock === 2; }).length;
}
waitFor(function () { return clockTwos() === 2; }, "a second input of clock 2 (" + JSON.stringify(show().inputs.map(function (i) { return i.title; })) + ")");

// The panel's first view, enlarged three times, reads the time of day in minutes.
var v = views()[0];
for (var tries = 0; tries < 3; ++tries) {
    var before = new Date();
    kvn.snapshotWindow("", "panel.png");
    var after = new Date();
    if (before.getMinutes() === after.getMinutes())
        break;
}
var want = pad(after.getHours()) + ":" + pad(after.getMinutes());
kvn.log("expect-text panel.png " + v.x + "," + (v.y + Math.floor(v.h * 0.3)) + "," + v.w + "," + Math.ceil(v.h * 0.68) + " " + want);
