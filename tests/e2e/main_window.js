// The main window on the real program: an operator switches red and blue
// Colour inputs with the mouse (a click on a card's picture, the card's Cut
// button, the T-bar, the centre Cut and FTB), collapses and expands a card,
// renames and closes an input. The final snapshot's pixels are judged by
// ffmpeg after the run.
function centre(r) {
    return {x: r.x + Math.floor(r.w / 2), y: r.y + Math.floor(r.h / 2)};
}
function inside(r, outer) {
    return r.x >= outer.x && r.y >= outer.y && r.x + r.w <= outer.x + outer.w && r.y + r.h <= outer.y + outer.h;
}
function input(key) {
    var inputs = JSON.parse(kvn.state()).inputs;
    for (var i = 0; i < inputs.length; ++i)
        if (inputs[i].key === key)
            return inputs[i];
    return null;
}
// The cards in show order (full and collapsed).
function cards() {
    return rects(kvn.widgetRects("", "kvn::InputCard"));
}
// The button with tool tip `tip` inside the card rectangle.
function cardButton(card, tip) {
    var found = rects(kvn.tipButtons("", tip)).filter(function (r) { return inside(r, card); });
    expectEqual(found.length, 1, "one '" + tip + "' button on the card");
    return found[0];
}
function click(point) {
    return kvn.mouse("", point.x, point.y, "click");
}

// The two Blank inputs of a new show go first.
while (show().inputs.length > 0)
    expectEqual(kvn.exec("RemoveInput", show().inputs[0].key), "", "RemoveInput");
kvn.updateState('{"transitions":[{"effect":"Fade","duration":300},{"effect":"Wipe","duration":300},'
    + '{"effect":"Fade","duration":300},{"effect":"Fade","duration":300}]}');
var red = kvn.addInput("Colour", '{"colour":"#FF0000"}');
var blue = kvn.addInput("Colour", '{"colour":"#0000FF"}');
var green = kvn.addInput("Colour", '{"colour":"#00FF00"}');
kvn.patchInput(red, '{"title":"Red"}');
kvn.patchInput(blue, '{"title":"Blue"}');
kvn.patchInput(green, '{"title":"Green"}');
eventually(function () { expectEqual(cards().length, 3, "three cards"); });

// The monitors: the two widest views; the Preview on the left.
var views = rects(kvn.widgetRects("", "kvn::MonitorView")).filter(function (r) { return r.w > 300; });
expectEqual(views.length, 2, "two monitors");
views.sort(function (a, b) { return a.x - b.x; });
var previewView = views[0], outputView = views[1];

// A click on the blue card's picture puts blue on Preview.
var card = cards()[1];
var picture = {x: card.x + Math.floor(card.w / 2), y: card.y + 18 + 40};
expectEqual(click(picture), "kvn::MonitorView", "the click lands on the picture");
eventually(function () { expectEqual(show().preview, blue, "blue on Preview"); });

// The T-bar to its middle holds a blend of both at the Output centre.
kvn.exec("Cut", green);
var tbar = eventually(function () {
    expectEqual(show().active, green, "green on air");
    var shown = rects(kvn.widgetRects("", "kvn::TBar"))[0];
    expectTrue(shown !== undefined, "the T-bar is shown");
    return shown;
});
var y = tbar.y + Math.floor(tbar.h / 2);
expectEqual(kvn.drag("", tbar.x + 12, y, tbar.x + Math.floor(tbar.w / 2), y), "kvn::TBar", "drag on the T-bar");
eventually(function () {
    var mid = kvn.outputPixels("960,540").split(",").map(Number);
    expectTrue(mid[1] > 60 && mid[1] < 200 && mid[2] > 60 && mid[2] < 200 && mid[0] < 20, "a blend at the middle: " + mid);
});
expectEqual(show().active, green, "green still on air while held");
// ... to its end it swaps Preview and Output.
kvn.drag("", tbar.x + Math.floor(tbar.w / 2), y, tbar.x + tbar.w + 20, y);
eventually(function () {
    expectEqual(show().active, blue, "blue on air after the T-bar");
    expectEqual(show().preview, green, "green on Preview after the T-bar");
});

// The centre Cut swaps them back; FTB turns live and back.
expectTrue(kvn.clickTip("", "Cut"), "the centre Cut");
eventually(function () { expectEqual(show().active, green, "the centre Cut put green on air"); });
var ftb = rects(kvn.tipButtons("", "Toggle fade to black on Output"))[0];
click(centre(ftb));
eventually(function () {
    expectEqual(show().fadeToBlack, true, "fade to black on");
    expectEqual(kvn.widgetProperty("", "FTB", "live"), "true", "the FTB button is live");
});
click(centre(ftb));
eventually(function () {
    expectEqual(show().fadeToBlack, false, "fade to black off");
    expectEqual(kvn.widgetProperty("", "FTB", "live"), "false", "the FTB button is no longer live");
});

// A right press on a header collapses the card; one on the collapsed card expands it.
card = cards()[2];
expectEqual(kvn.mouse("", card.x + 60, card.y + 8, "right") !== "", true, "right press on the header");
card = eventually(function () {
    expectEqual(input(green).collapsed, true, "collapsed in the state");
    var collapsed = cards()[2];
    expectEqual(collapsed.w, 18, "a collapsed card is 18 px wide");
    return collapsed;
});
kvn.mouse("", card.x + 9, card.y + 40, "right");
eventually(function () {
    expectEqual(input(green).collapsed, false, "expanded again");
    expectEqual(cards()[2].w, 208, "full width again");
});

// Renaming an input changes its card title.
expectEqual(kvn.exec("SetInputName", green, "Studio <b>Left</b>"), "", "SetInputName");
eventually(function () {
    expectTrue(kvn.widgetTexts("").indexOf("Studio <b>Left</b>") >= 0, "the card shows the new title as plain text");
});

// Closing asks first when the settings want it; locked, nothing happens.
kvn.updateSettings('{"options":{"confirmInputClose":true}}');
kvn.updateState('{"ui":{"locked":true}}');
eventually(function () {
    expectEqual(rects(kvn.tipButtons("", "Close")).filter(function (r) { return inside(r, cards()[2]); }).length, 0,
                "no close button while locked");
});
kvn.updateState('{"ui":{"locked":false}}');
var close = eventually(function () { return cardButton(cards()[2], "Close"); });
kvn.answerModal("Yes", 300);
click(centre(close));
eventually(function () {
    expectEqual(input(green), null, "green closed");
    expectEqual(cards().length, 2, "two cards left");
});

// The final picture: blue on Preview by a click, red on air by its card's Cut.
kvn.exec("PreviewInput", red);
eventually(function () { expectEqual(show().preview, red, "red on Preview"); });
click({x: cards()[1].x + 104, y: cards()[1].y + 18 + 40});
eventually(function () { expectEqual(show().preview, blue, "blue on Preview by the click"); });
click(centre(cardButton(cards()[0], "Switch this Input directly to Output")));
eventually(function () {
    expectEqual(show().active, red, "red on air by its card's Cut");
    expectEqual(show().preview, blue, "blue on Preview");
});

// The run's snapshot of the window is judged at these points once the
// window paints them so (the monitors take the switch on a later frame).
var p = centre(previewView), o = centre(outputView);
var redCard = cards()[0], blueCard = cards()[1];
var judged = [[o.x, o.y, "#FF0000", 12], [p.x, p.y, "#0000FF", 12],
              [redCard.x + 100, redCard.y + 9, "#006400", 4], [blueCard.x + 100, blueCard.y + 9, "#FF8C00", 4]];
eventually(function () {
    var got = kvn.windowPixels("", judged.map(function (j) { return j[0] + "," + j[1]; }).join(";")).split(";");
    judged.forEach(function (j, i) {
        expectTrue(nearHex(got[i].split(",").map(Number), j[2].substring(1), j[3]), j[2] + " at " + j[0] + "," + j[1] + ": " + got[i]);
    });
});
judged.forEach(function (j) { kvn.log("expect-pixel snapshot.png " + j[0] + "," + j[1] + " " + j[2] + " " + j[3]); });
"main window ok";
