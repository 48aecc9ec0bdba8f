// The Input Settings window's picture tabs on the real program: Colour
// Adjust's white balance and stretch buttons, the Colour Key pick from the
// header picture, a Mask shape, a Colour Correction gain and a preset that
// fails, judged by the Output's pixels (ffmpeg on saveOutput PNGs) and the
// saved show (jq).
function input(key) {
    var found = show().inputs.filter(function (i) { return i.key === key; });
    return found.length ? found[0] : null;
}
function near(a, b, tolerance) {
    return Math.abs(a - b) <= tolerance;
}
function saveShow(name) {
    expectEqual(kvn.exec("SavePreset", "", name), "", "SavePreset " + name);
    return name;
}
// The letterboxed 16:9 picture inside the header view.
function pictureRect(title) {
    // The header picture's widget, by either name the monitor view has had.
    var v = rectOf(title, "kvn::MonitorView");
    var w = Math.min(v.w, Math.floor(v.h * 16 / 9));
    var h = Math.floor(w * 9 / 16);
    return {x: v.x + Math.floor((v.w - w) / 2), y: v.y + Math.floor((v.h - h) / 2), w: w, h: h, view: v};
}

while (show().inputs.length > 0)
    expectEqual(kvn.exec("RemoveInput", show().inputs[0].key), "", "RemoveInput");
kvn.updateSettings(JSON.stringify({display: {outputSize: "320x180"}}));
var work = kvn.readFile("work-folder.txt");

// --- Colour Adjust on a #C86464 colour.
var pink = kvn.addInput("Colour", '{"colour":"#C86464"}');
kvn.patchInput(pink, '{"title":"Pink"}');
expectEqual(kvn.exec("Cut", pink), "", "Cut to Pink");
kvn.openInputSettings(pink, "Colour Adjust");
var W = "Input: 1 Pink";
waitFor(function () { return kvn.windows().split("|").indexOf(W) >= 0; }, "the Pink window");
kvn.sleep(500);
expectTrue(kvn.click(W, "Auto White Balance"), "Auto White Balance");
waitFor(function () { return input(pink).colourAdjust.red < 0; }, "the balance stored");
var adjust = input(pink).colourAdjust;
expectTrue(near(adjust.red, -0.333, 0.005) && near(adjust.green, 0.333, 0.005) && near(adjust.blue, 0.333, 0.005),
           "the gains " + JSON.stringify(adjust));
expectOutput("the balanced picture", [[160, 90, "#858585", 3]], "balanced.png");
expectTrue(kvn.click(W, "16-235"), "16-235 under the stretch");
waitFor(function () { return input(pink).colourAdjust.blackStretch === 16; }, "the stretch 16-235");
adjust = input(pink).colourAdjust;
expectEqual([adjust.whiteStretch, adjust.blackLevel, adjust.whiteLevel].join(","), "235,0,255", "only the stretch");
expectEqual(kvn.exec("RemoveInput", pink), "", "RemoveInput Pink");

// --- Colour Key: the pick from the header picture of a green/red still.
var still = kvn.addInput("Image", JSON.stringify({path: work + "/split.png"}));
kvn.patchInput(still, '{"title":"Split"}');
expectEqual(kvn.exec("Cut", still), "", "Cut to the still");
kvn.openInputSettings(still, "Colour Key");
W = "Input: 1 Split";
waitFor(function () { return kvn.windows().split("|").indexOf(W) >= 0; }, "the Split window");
kvn.sleep(800);
var pic = pictureRect(W);
// A click on the letterbox ends pick mode and keys nothing.
if (pic.view.w > pic.w + 8) {
    expectTrue(kvn.clickTip(W, "Select the key colour from the preview"), "the pick button");
    kvn.mouse(W, pic.view.x + 2, pic.y + Math.floor(pic.h / 2), "click");
    kvn.sleep(200);
    expectEqual(input(still).colourKey.enabled, false, "the letterbox keys nothing");
    kvn.mouse(W, pic.x + Math.floor(pic.w / 4), pic.y + Math.floor(pic.h / 2), "click");
    kvn.sleep(200);
    expectEqual(input(still).colourKey.enabled, false, "pick mode ended at the letterbox");
}
expectTrue(kvn.clickTip(W, "Select the key colour from the preview"), "the pick button");
kvn.mouse(W, pic.x + Math.floor(pic.w / 4), pic.y + Math.floor(pic.h / 2), "click");
waitFor(function () { return input(still).colourKey.enabled; }, "the key on");
// The input's picture as the compositor draws it: the still's 255 may come
// back a code lower after its colour steps.
var picked = input(still).colourKey.colour;
expectTrue(/^#[0-9A-F]{6}$/.test(picked), "an upper-case colour name: " + picked);
var channels = [1, 3, 5].map(function (i) { return parseInt(picked.substr(i, 2), 16); });
expectTrue(channels[0] <= 1 && channels[1] >= 254 && channels[2] <= 1, "the picked colour is the green: " + picked);
expectOutput("the keyed picture", [[80, 90, "#000000", 24], [240, 90, "#FF0000", 24]], "keyed.png");
var keyedShow = saveShow("keyed.kavr");
kvn.log("expect-jq " + keyedShow + ' [.state.inputs[] | select(.title == "Split") | .colourKey.enabled] == [true]');

// --- Mask: an ellipse blacks the corners and keeps the centre.
kvn.patchInput(still, '{"colourKey":{"enabled":false}}');
expectTrue(kvn.selectTab(W, "Mask"), "the Mask tab");
kvn.sleep(200);
expectTrue(kvn.pickCombo(W, 0, 1), "Circle / Ellipse");
waitFor(function () { return input(still).mask.shape === "Ellipse"; }, "the ellipse stored");
expectOutput("the mask picture", [[4, 4, "#000000", 24], [240, 90, "#FF0000", 24]], "mask.png");
expectTrue(kvn.pickCombo(W, 0, 5), "Split: keep the left");
waitFor(function () { return input(still).mask.shape === "SplitLeft"; }, "the split stored");
eventually(function () {
    expectTrue(kvn.widgetTexts(W).split("\n").some(function (l) { return /Angle/.test(l); }), "Angle shown");
});
kvn.patchInput(still, '{"mask":{"shape":"None"}}');

// --- Colour Correction: gain red 0.5 halves the red half's red.
expectTrue(kvn.selectTab(W, "Colour Correction"), "the Colour Correction tab");
kvn.sleep(300);
expectTrue(kvn.typeInto(W, "1.00", "0.5"), "gain red 0.5");
waitFor(function () { return input(still).colourCorrection.gain[0] === 0.5; }, "gain red stored");
expectOutput("the gain picture", [[240, 90, "#800000", 4]], "gain.png");
var before = JSON.stringify(input(still).colourCorrection);
var failure = kvn.exec("ColourCorrectionLoad", still, work + "/short-lift.json");
expectTrue(/lift is not three numbers/.test(failure), "the short lift fails: " + failure);
expectEqual(JSON.stringify(input(still).colourCorrection), before, "nothing changed");
expectEqual(kvn.exec("RemoveInput", still), "", "RemoveInput the still");

// --- Preset "2" on a green screen: its colour and the preset's row.
var screen = kvn.addInput("Colour", '{"colour":"#20C040"}');
kvn.patchInput(screen, '{"title":"Screen"}');
kvn.openInputSettings(screen, "Colour Key");
W = "Input: 1 Screen";
waitFor(function () { return kvn.windows().split("|").indexOf(W) >= 0; }, "the Screen window");
// The presets sit in the Chroma Key group, which works while the key is on.
kvn.patchInput(screen, '{"colourKey":{"enabled":true,"colour":"#0000FF"}}');
kvn.sleep(600);
expectTrue(kvn.click(W, "2"), "preset 2");
waitFor(function () { return input(screen).colourKey.chromaKey === 0.42; }, "preset 2 applied");
var key = input(screen).colourKey;
expectEqual([key.chromaKey, key.chromaFilter, key.chromaFilterAmount, key.antiAliasing, key.antiAliasingLevel].join(","),
            "0.42,true,0.5,true,Low", "preset 2's row");
expectTrue(/^#[0-9A-F]{6}$/.test(key.colour) && parseInt(key.colour.substr(3, 2), 16) > 180, "the screen's green: " + key.colour);
expectEqual(kvn.exec("RemoveInput", screen), "", "RemoveInput Screen");

// --- Effects: a Gaussian blur turns the black/white edge grey.
var edge = kvn.addInput("Image", JSON.stringify({path: work + "/blackwhite.png"}));
kvn.patchInput(edge, '{"title":"Edge"}');
expectEqual(kvn.exec("Cut", edge), "", "Cut to the edge");
kvn.openInputSettings(edge, "Effects");
W = "Input: 1 Edge";
waitFor(function () { return kvn.windows().split("|").indexOf(W) >= 0; }, "the Edge window");
kvn.sleep(600);
kvn.capturePopup("", 400, "Gaussian Blur");
expectTrue(kvn.clickTip(W, "Add Effect"), "Add Effect");
waitFor(function () { return input(edge).effects.length === 1; }, "the blur added");
expectEqual(input(edge).effects[0].type, "GaussianBlur", "the blur's type");
waitFor(function () { return input(edge).width === 1920; }, "the still's width");
kvn.patchInput(edge, JSON.stringify({effects: [{id: input(edge).effects[0].id, type: "GaussianBlur", strength: 0.5}]}));
expectOutput("the blur picture", [[160, 90, "#808080", 67], [20, 90, "#000000", 24]], "blur.png");
// The Crop page: X1 at 480 of 1920 keeps the edge inside; at 1440 the edge
// is outside the blurred part and stays sharp.
var bar = rectOf(W, "QTabBar");
kvn.mouse(W, bar.x + Math.floor(bar.w * 3 / 4), bar.y + Math.floor(bar.h / 2), "click");
kvn.sleep(200);
expectTrue(kvn.typeInto(W, "0", "480"), "Crop X1 480");
waitFor(function () { return input(edge).effects[0].crop.x1 === 0.25; }, "x1 0.25");
expectOutput("the crop-in picture", [[160, 90, "#808080", 67]], "crop-in.png");
expectTrue(kvn.typeInto(W, "480", "1440"), "Crop X1 1440");
waitFor(function () { return input(edge).effects[0].crop.x1 === 0.75; }, "x1 0.75");
expectOutput("the crop-out picture", [[156, 90, "#000000", 24], [164, 90, "#FFFFFF", 24]], "crop-out.png");
expectEqual(kvn.exec("RemoveInput", edge), "", "RemoveInput the edge");

// --- A LUT through Browse turns red cyan; an Alpha Mask hides the right half.
var red = kvn.addInput("Colour", '{"colour":"#FF0000"}');
kvn.patchInput(red, '{"title":"Red"}');
expectEqual(kvn.exec("Cut", red), "", "Cut to Red");
kvn.openInputSettings(red, "Effects");
W = "Input: 1 Red";
waitFor(function () { return kvn.windows().split("|").indexOf(W) >= 0; }, "the Red window");
kvn.sleep(600);
function addEffect(name, count) {
    kvn.capturePopup("", 400, name);
    expectTrue(kvn.clickTip(W, "Add Effect"), "Add Effect " + name);
    waitFor(function () { return input(red).effects.length === count; }, name + " added");
}
// The new effect's row may be built a moment after the state has it: wait for
// its Browse button, and answer the file dialog once it is open.
function browseTo(path) {
    kvn.when('kvn.windows().split("|").some(function (t) { return t.indexOf("Browse") >= 0; })',
             'kvn.typeInto("Browse", "", ' + JSON.stringify(path) + ', "return")', 'kvn.log("no file dialog")', 8000);
    waitFor(function () { return kvn.click(W, "Browse"); }, "the Browse button");
}
addEffect("LUT", 1);
browseTo(work + "/invert.cube");
waitFor(function () { return input(red).effects[0].file === work + "/invert.cube"; }, "the cube stored");
expectOutput("the lut picture", [[160, 90, "#00FFFF", 24]], "lut.png");
expectTrue(kvn.clickTip(W, "Remove Effect"), "Remove Effect");
waitFor(function () { return input(red).effects.length === 0; }, "the LUT removed");
addEffect("Alpha Mask", 1);
browseTo(work + "/left-white.png");
waitFor(function () { return input(red).effects[0].file === work + "/left-white.png"; }, "the mask stored");
expectOutput("the alpha picture", [[80, 90, "#FF0000", 24], [240, 90, "#000000", 24]], "alpha.png");
addEffect("Gaussian Blur", 2);
addEffect("Gaussian Blur", 3);
addEffect("Gaussian Blur", 4);
// Disabled at four: no menu (one would hold the run here), nothing added.
kvn.clickTip(W, "Add Effect");
kvn.sleep(700);
expectEqual(input(red).effects.length, 4, "four effects at the most");

// --- A Colour Correction preset saved from the tab, loaded on a second input.
kvn.patchInput(red, '{"effects":[],"colourCorrection":{"gain":[0.5,1,1]}}');
expectTrue(kvn.selectTab(W, "Colour Correction"), "the Colour Correction tab");
kvn.sleep(300);
var preset = work + "/half-red.json";
kvn.when('kvn.windows().split("|").indexOf("Save Colour Correction Preset") >= 0',
         'kvn.typeInto("Save Colour Correction Preset", "", ' + JSON.stringify(preset) + ', "return")',
         'kvn.log("no save dialog")', 8000);
kvn.capturePopup("", 400, "Save");
expectTrue(kvn.click(W, "Presets \u25BE"), "Presets");
waitFor(function () { return kvn.fileExists(preset); }, "the preset written", 6000);
kvn.log("expect-jq " + preset + " keys == (keys | sort) and (has(\"format\") | not) and .gain == [0.5,1,1]");
expectTrue(/^\{\n  "display"/.test(kvn.readFile(preset)), "two-space indent, keys ascending");
var second = kvn.addInput("Colour", '{"colour":"#FF0000"}');
expectEqual(kvn.exec("ColourCorrectionLoad", second, preset), "", "ColourCorrectionLoad");
expectEqual(JSON.stringify(input(second).colourCorrection.gain), "[0.5,1,1]", "the second input's gain");
expectEqual(kvn.exec("Cut", second), "", "Cut to the second");
expectOutput("the loaded picture", [[160, 90, "#800000", 4]], "loaded.png");
"done";
