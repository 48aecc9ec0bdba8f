// New inputs come into sight: with the Audio Mixer and the Instant Replay
// panes open the input list has room for a row or two, and each input
// added (the Add Input menu's Colour) lands below it; the list scrolls to
// its card, whole inside the list, while the cards before it stay in show
// order.
function list() { return rects("", "kvn::InputListWidget")[0]; }
function cards() { return rects("", "kvn::InputCard"); }
function inside(r, box) { return r.y >= box.y && r.y + r.h <= box.y + box.h && r.x >= box.x && r.x + r.w <= box.x + box.w; }
kvn.updateState('{"ui":{"audioMixerVisible":true,"replayVisible":true}}');
kvn.chooseFolder("session");
kvn.addInput("Replay", JSON.stringify({replay: {folder: "session", size: "320x180"}}));
waitFor(function () { return list() !== undefined && list().h < 400; }, "a short input list: " + JSON.stringify(list()));
kvn.log("the list " + JSON.stringify(list()));
var added = 0;
for (var i = 0; i < 14; ++i) {
    var before = show().inputs.length;
    kvn.capturePopup("", 300, "Colour Bars");
    var addInput = rects(kvn.tipButtons("", "Add a new Input such as a Video, Camera or Image"))[0];
    kvn.mouse("", addInput.x + addInput.w + 5, addInput.y + addInput.h / 2, "click");
    waitFor(function () { return show().inputs.length === before + 1; }, "input " + (before + 1) + " added");
    waitFor(function () { var c = cards(); return c.length === before + 1 && inside(c[c.length - 1], list()); },
            "card " + (before + 1) + " in sight: " + JSON.stringify(cards().slice(-1)) + " in " + JSON.stringify(list()));
    ++added;
}
var c = cards();
expectTrue(c[0].y + c[0].h <= list().y, "the first card scrolled out of sight: the list did scroll: " + JSON.stringify(c[0]));
expectTrue(kvn.snapshotWindow("", "in-sight.png"), "the window's picture");
"new inputs in sight: " + added;
