// The input cards' menus, PTZ pad and the panel functions on the real
// program: an operator right-clicks a List input's picture and picks
// "Shuffle", makes a virtual copy and a snapshot from the settings button
// (the snapshot fails, and says why in a warning), holds the PTZ pad's zoom
// button, and shortcuts show and hide the input preview, the transition
// panel and the Audio Mixer. The warning's text is checked after the run.
function centre(r) {
    return {x: r.x + Math.floor(r.w / 2), y: r.y + Math.floor(r.h / 2)};
}
function inside(r, outer) {
    return r.x >= outer.x && r.y >= outer.y && r.x + r.w <= outer.x + outer.w && r.y + r.h <= outer.y + outer.h;
}
function input(key) {
    var inputs = show().inputs;
    for (var i = 0; i < inputs.length; ++i)
        if (inputs[i].key === key)
            return inputs[i];
    return null;
}
function cards() {
    return rects(kvn.widgetRects("", "kvn::InputCard"));
}
function cardButton(card, tip) {
    var found = rects(kvn.tipButtons("", tip)).filter(function (r) { return inside(r, card); });
    expectEqual(found.length, 1, "one '" + tip + "' button on the card");
    return centre(found[0]);
}
function count(text, part) {
    return text === "" ? 0 : text.split("|").filter(function (t) { return t === part; }).length;
}

while (show().inputs.length > 0)
    expectEqual(kvn.exec("RemoveInput", show().inputs[0].key), "", "RemoveInput");
var list = kvn.addInput("List", '{}');
kvn.patchInput(list, '{"title":"Playlist","list":{"items":[{"path":"a.mp4"},{"path":"b.mp4"}],"shuffle":false}}');
eventually(function () { expectEqual(cards().length, 1, "one card"); });

// A right press on the picture opens the context menu; "Shuffle" turns shuffling on.
var card = cards()[0];
kvn.capturePopup("menu.png", 400, "Shuffle");
expectEqual(kvn.mouse("", card.x + Math.floor(card.w / 2), card.y + 18 + 40, "right"), "kvn::MonitorView",
            "the right press lands on the picture");
eventually(function () { expectEqual(input(list).list.shuffle, true, "shuffle set by the menu"); });

// The settings button's right click: a virtual copy of the input.
var gear = cardButton(card, "Configure various Input settings");
kvn.capturePopup("", 400, "Create Virtual Input");
kvn.mouse("", gear.x, gear.y, "right");
eventually(function () {
    expectEqual(show().inputs.length, 2, "a second input");
    expectEqual(show().inputs[1].virtualOf, list, "the copy shows the list");
});

// A snapshot that cannot be saved says why in a warning box.
kvn.updateSettings('{"recording":{"folder":"/dev/null/stills"}}');
kvn.capturePopup("", 400, "Create Snapshot");
kvn.answerModal("OK", 1400);
kvn.mouse("", gear.x, gear.y, "right");
kvn.sleep(300);

// An input with a PTZ record shows the PTZ button; the pad's "+" held zooms
// the picture at the input's speed, and its release stops.
var camera = kvn.addInput("Colour", '{"colour":"#2040C0"}');
kvn.patchInput(camera, '{"title":"Camera","ptz":{"deviceType":"VISCA","speed":0.25}}');
var ptz = eventually(function () {
    return cardButton(cards()[2], "Show or hide the PTZ controls of this camera under the input");
});
kvn.mouse("", ptz.x, ptz.y, "click");
var zoomIn = eventually(function () { return cardButton(cards()[2], "Zoom in"); });
kvn.hook("calls.record");
expectEqual(kvn.mouse("", zoomIn.x, zoomIn.y, "press"), "kvn::Btn", "the press lands on the zoom button");
kvn.sleep(200);
kvn.mouse("", zoomIn.x, zoomIn.y, "release");
eventually(function () {
    expectEqual(kvn.hook("calls"), '[{"Function":"PTZZoomIn","Value":"0.25"},{"Function":"PTZZoomStop","Value":""}]',
                "the pad's sends");
});
// Digital PTZ: 0.5 % a 33 ms step at speed 0.25 while held, none after the release.
var zoom = input(camera).positionMain.zoom;
var steps = Math.log(zoom) / Math.log(1.005);
expectTrue(steps >= 1 && Math.abs(steps - Math.round(steps)) < 1e-6, "zoomed in steps of 0.5 % at speed 0.25: " + zoom);
kvn.sleep(200);
expectEqual(input(camera).positionMain.zoom, zoom, "the zoom after the release");

// The input preview: show-hide opens and closes it, show twice leaves one.
expectEqual(kvn.exec("InputPreviewShowHide", camera), "", "InputPreviewShowHide");
eventually(function () { expectEqual(count(kvn.windows(), "Input Preview"), 1, "the preview opened"); });
expectEqual(kvn.exec("InputPreviewShowHide", camera), "", "InputPreviewShowHide again");
eventually(function () { expectEqual(count(kvn.windows(), "Input Preview"), 0, "the preview closed"); });
kvn.exec("InputPreviewShow", "Camera");
eventually(function () { expectEqual(count(kvn.windows(), "Input Preview"), 1, "the preview shown"); });
kvn.exec("InputPreviewShow", "3");
kvn.sleep(500);
expectEqual(count(kvn.windows(), "Input Preview"), 1, "one preview after two shows");
expectEqual(kvn.exec("InputPreviewHide", camera), "", "InputPreviewHide");
eventually(function () { expectEqual(count(kvn.windows(), "Input Preview"), 0, "the preview hidden"); });
expectEqual(kvn.exec("InputPreviewShow", "99"), "Input not found", "an input that does not exist");

// The transition panel hides and shows again.
expectTrue(kvn.widgetRect("", "kvn::TBar") !== "", "the T-bar is shown");
expectEqual(kvn.exec("TransitionPanelShowHide"), "", "TransitionPanelShowHide");
eventually(function () {
    expectEqual(kvn.widgetRect("", "kvn::TBar"), "", "the T-bar is hidden");
    expectEqual(JSON.parse(kvn.settings()).options.transitionDisplay.visible, false, "the setting follows");
});
kvn.exec("TransitionPanelShowHide");
eventually(function () {
    expectTrue(kvn.widgetRect("", "kvn::TBar") !== "", "the T-bar is back");
    expectTrue(JSON.parse(kvn.functions()).some(function (f) {
        return f.name === "TransitionPanelShowHide" && f.category === "General";
    }), "the catalogue lists TransitionPanelShowHide");
});

// The Audio Mixer panel shows, then hides.
kvn.updateState('{"ui":{"audioMixerVisible":false}}');
eventually(function () { expectEqual(kvn.widgetRect("", "panelLine"), "", "no bottom panel at first"); });
expectEqual(kvn.exec("AudioMixerShowHide"), "", "AudioMixerShowHide");
eventually(function () {
    expectEqual(show().ui.audioMixerVisible, true, "the mixer is shown");
    expectTrue(kvn.widgetRect("", "panelLine") !== "", "the bottom panel is shown");
});
kvn.exec("AudioMixerShowHide");
eventually(function () {
    expectEqual(show().ui.audioMixerVisible, false, "the mixer is hidden");
    expectEqual(kvn.widgetRect("", "panelLine"), "", "the bottom panel is hidden");
});

// The Call Manager opens without a call input too (its empty state says how to add one).
expectEqual(kvn.exec("CallManagerShowHide"), "", "CallManagerShowHide without a call");
waitFor(function () { return kvn.windows().split("|").indexOf("Call Manager") >= 0; }, "the Call Manager", 5000);
expectEqual(kvn.exec("CallManagerShowHide"), "", "CallManagerShowHide again");
waitFor(function () { return kvn.windows().split("|").indexOf("Call Manager") < 0; }, "the Call Manager closed", 5000);
"ok";
