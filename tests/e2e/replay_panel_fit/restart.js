// Started by replay_panel_fit.check.sh on the data folder of the run
// before, whose Replay page was open when it quit, with a show that has no
// Replay input (plain.kavr) on the command line: no Replay page and no
// Instant Replay button; the input list takes the window's width.
var W = "Kavren";
waitFor(function () {
    var inputs = show().inputs;
    return inputs.length === 2 && inputs.every(function (i) { return i.type === "Colour"; });
}, "the show without a Replay input");
kvn.sleep(1000);  // the window's refreshes, during which nothing must appear
expectEqual(kvn.widgetRect(W, "replayPanel"), "", "no Replay page");
expectEqual(kvn.tipButtons(W, "Show or hide the Instant Replay controller"), "", "no Instant Replay button");
var list = rectOf(W, "kvn::InputListWidget");
expectTrue(list.w > 1300, "the input list as wide as the window: " + JSON.stringify(list));
"restart ok";
