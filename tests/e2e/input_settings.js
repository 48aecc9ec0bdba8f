// The Input Settings window on the real program: opened from the card's gear
// and by script (one window per input, module tabs after General), the
// name and category reaching the header and the card (tesseract and pixel
// judges in input_settings.check.sh), the media section's seek bar, marks,
// speed and play button on a 60 s clip of red, green, blue and white
// quarters (judged by the Output's pixels), the list editor with Qt's file
// dialog, the mix table, Create Virtual Input, Copy From and Advanced
// (judged by jq on saved presets).
function input(key) {
    var found = show().inputs.filter(function (i) { return i.key === key; });
    return found.length ? found[0] : null;
}
function windowTitles() {
    return kvn.windows().split("|");
}
function countWindows(title) {
    return windowTitles().filter(function (t) { return t === title; }).length;
}
// Waits on a condition (the program's own events), never on a fixed time.
function rectOf(title, name) {
    var found = rects(kvn.widgetRect(title, name));
    expectEqual(found.length, 1, "one " + name + " in " + title);
    return found[0];
}
function centre(r) {
    return {x: r.x + Math.floor(r.w / 2), y: r.y + Math.floor(r.h / 2)};
}
function hasText(title, line) {
    return kvn.widgetTexts(title).split("\n").indexOf(line) >= 0;
}
// The tab titles of a settings window, top to bottom.
function tabTitles(title) {
    var lines = kvn.dumpWidgets(title, 8).split("\n");
    var column = lines.findIndex(function (l) { return / 'tabColumn' /.test(l); });
    expectTrue(column >= 0, "a tab column in " + title);
    var depth = lines[column].search(/\S/);
    var out = [];
    for (var i = column + 1; i < lines.length && lines[i].search(/\S/) > depth; ++i) {
        var m = /QPushButton '([^']*)'/.exec(lines[i]);
        if (m && m[1] !== "Copy From...")
            out.push(m[1]);
    }
    return out;
}
var saves = 0;
function savePreset() {
    var name = "show" + (++saves) + ".kavr";
    expectEqual(kvn.exec("SavePreset", "", name), "", "SavePreset " + name);
    return name;
}
var GREEN = "#008000";

while (show().inputs.length > 0)
    expectEqual(kvn.exec("RemoveInput", show().inputs[0].key), "", "RemoveInput");
kvn.updateSettings(JSON.stringify({display: {outputSize: "320x180"}}));
var work = kvn.readFile("work-folder.txt");
var clip = kvn.addInput("Video", JSON.stringify({path: work + "/Clip.mp4"}));
kvn.patchInput(clip, '{"title":"Clip"}');
waitFor(function () { return input(clip).duration > 59000; }, "the clip's duration");

// --- Opening: the card's gear, again by script, a module tab, an unknown key.
var W = "Input: 1 Clip";
expectTrue(kvn.clickTip("", "Configure various Input settings"), "the card's gear");
waitFor(function () { return countWindows(W) === 1; }, "the window " + W + " in " + kvn.windows());
expectTrue(hasText(W, "QLabel: Mouse Click Action"), "the General page is shown");
kvn.openInputSettings(clip, "");
kvn.sleep(100);
expectEqual(countWindows(W), 1, "one window for the clip");
expectEqual(tabTitles(W).join(","),
            "General,Colour Adjust,Colour Key,Mask,Colour Correction,Effects,Position,Layers,Triggers,Tally Lights,PTZ,Advanced",
            "the clip's tabs");
var clock = kvn.addInput("Clock", "{}");
kvn.openInputSettings(clock, "");
var clockWindow = "Input: 2 " + input(clock).title;
waitFor(function () { return countWindows(clockWindow) === 1; }, "the Clock window");
expectEqual(tabTitles(clockWindow)[1], "Clock", "the Clock tab second");
expectEqual(kvn.exec("RemoveInput", clock), "", "RemoveInput Clock");
waitFor(function () { return countWindows(clockWindow) === 0; }, "the Clock window closes with its input");
var before = kvn.windows();
kvn.openInputSettings("nope", "");
kvn.sleep(100);
expectEqual(kvn.windows(), before, "no window for an unknown key");

// --- Name and category: the header and the card follow (tesseract, pixels).
expectTrue(kvn.typeInto(W, "Clip", "Cam A"), "typing the name");
W = "Input: 1 Cam A";
waitFor(function () { return countWindows(W) === 1; }, "the window retitled " + kvn.windows());
expectEqual(input(clip).title, "Cam A", "the title");
var squares = rects(kvn.widgetRects(W, "kvn::Btn")).filter(function (r) { return r.w === 24 && r.h === 18; });
expectEqual(squares.length, 7, "seven category squares");
kvn.mouse(W, centre(squares[1]).x, centre(squares[1]).y, "click");
waitFor(function () { return input(clip).category === 1; }, "category 1");
expectTrue(kvn.snapshotWindow(W, "window.png"), "window snapshot");
var head = rectOf(W, "isHead");
kvn.log("expect-text window.png " + [head.x, head.y, head.w, head.h].join(",") + " Cam A");
// The main window is saved once its card paints category 1's stripe.
var stripe = centre(rectOf("", "stripe"));
eventually(function () {
    var got = kvn.windowPixels("", stripe.x + "," + stripe.y).split(",").map(Number);
    expectTrue(nearHex(got, "8B0000", 8), "the card's stripe: " + got);
});
expectTrue(kvn.snapshotWindow("", "main.png"), "main snapshot");
var card = rects(kvn.widgetRects("", "kvn::InputCard"))[0];
kvn.log("expect-text main.png " + [card.x, card.y, card.w, Math.min(card.h, 40)].join(",") + " Cam A");
kvn.log("expect-pixel main.png " + stripe.x + "," + stripe.y + " #8B0000 8");

// --- The media section with the clip on the Output.
expectEqual(kvn.exec("Cut", clip), "", "Cut to the clip");
var bar = rects(kvn.widgetRects(W, "QSlider")).filter(function (r) { return r.w > r.h; })[0];
expectTrue(kvn.setFocusTo(W, "QSlider", 0), "the seek bar takes the focus");
var y = centre(bar).y;
kvn.mouse(W, bar.x + 3, y, "press");
// Moved a pixel at a time, then a step at a time with the keys while held,
// until the bar asks for 2500 of 10000, i.e. 15000 ms of 60000.
for (var x = bar.x + 3 + Math.floor(bar.w / 4) - 12; input(clip).position < 15000 && x < bar.x + bar.w; ++x)
    kvn.mouse(W, x, y, "move");
while (input(clip).position > 15000)
    kvn.key(W, "Left");
kvn.mouse(W, x, y, "release");
expectEqual(input(clip).position, 15000, "the seek bar's position");
waitFor(function () { return hasText(W, "QLabel: 00:00:15.00 / 00:01:00.00"); }, "the time label", 3000);
// The decoder's frame at the new place reaches the Output some frames later.
waitFor(function () { return outputIs([[160, 90, GREEN]]); }, "the green quarter on the Output: " + kvn.outputPixels("160,90"),
        10000);
expectTrue(kvn.saveOutput("seek.png"), "saveOutput");
kvn.log("expect-pixel seek.png 160,90 " + GREEN + " 40");
expectTrue(kvn.click(W, "Mark In"), "Mark In");
waitFor(function () { return hasText(W, "QLabel: Mark In: 00:00:15.00   Mark Out: -"); }, "the marks label");

var speedCombo = 3;  // aspect, mouse click and GO come first
expectTrue(kvn.pickCombo(W, speedCombo, 8), "the speed 2x");
expectEqual(input(clip).rate, 2, "the rate");
var play = rects(kvn.tipButtons(W, "Play / Pause"))[0];
expectTrue(kvn.clickTip(W, "Play / Pause"), "Play");
waitFor(function () { return input(clip).state === "Running"; }, "playing");
kvn.sleep(400);
var p0 = input(clip).position, t0 = Date.now();
kvn.sleep(2000);
var p1 = input(clip).position, t1 = Date.now();
var speed = (p1 - p0) / (t1 - t0);
expectTrue(speed > 1.8 && speed < 2.2, "2x moves the position 2 s a second, not " + speed);
expectTrue(kvn.clickTip(W, "Play / Pause"), "Pause");
waitFor(function () { return input(clip).state !== "Running"; }, "paused");
eventually(function () {
    var got = kvn.windowPixels(W, centre(play).x + "," + centre(play).y).split(",").map(Number);
    expectTrue(nearHex(got, "000000", 60), "the play triangle after the pause: " + got);
});
expectTrue(kvn.snapshotWindow(W, "paused.png"), "snapshot after the pause");
// The play triangle covers the button's centre; the pause bars leave it light.
kvn.log("expect-pixel paused.png " + centre(play).x + "," + centre(play).y + " #000000 60");

// --- The mix table: Play for mix 5 fills mixAuto to fifteen mixes, each
// following mix 1 (here without Play) until then.
kvn.patchInput(clip, '{"autoPlay":false}');
waitFor(function () { return !input(clip).autoPlay; }, "mix 1 without Play");
kvn.sleep(200);  // the window follows at the next store change, which nothing outside shows
var tableRect = rectOf(W, "QTableWidget");
var mixBoxes = rects(kvn.widgetRects(W, "QCheckBox")).filter(function (r) {
    return r.y > tableRect.y && r.y < tableRect.y + tableRect.h;
});
var mix5Play = mixBoxes[4 * 4 + 1];
kvn.mouse(W, centre(mix5Play).x, centre(mix5Play).y, "click");
waitFor(function () { return input(clip).mixAuto.length === 15; }, "fifteen mixAuto entries");
var mixSave = savePreset();
kvn.log("expect-jq " + mixSave + ' [.state.inputs[] | select(.title == "Cam A") | .mixAuto] | .[0] | length == 15');
kvn.log("expect-jq " + mixSave + ' [.state.inputs[] | select(.title == "Cam A") | .mixAuto[].play] == '
        + JSON.stringify([false, false, false, true].concat(new Array(11).fill(false))));

// --- Copy From: only the colour records come over.
var src = kvn.addInput("Colour", '{"colour":"#0000FF"}');
kvn.patchInput(src, JSON.stringify({
    title: "Src",
    colourAdjust: {red: 40, saturation: -0.5},
    colourKey: {enabled: true, colour: "#FF00FF", lumaKey: 0.3, keyFillInput: clip},
    colourCorrection: {gamma: [0.1, 0.2, 0.3], hue: 12},
    triggers: [{trigger: "OnTransitionIn", function: "Cut"}],
    effects: [{id: "e1", type: "GaussianBlur", strength: 0.2}],
    layers: [{input: clip}]
}));
var sourceIndex = show().inputs.filter(function (i) { return i.key !== clip; }).findIndex(function (i) {
    return i.key === src;
}) + 1;  // after "None"
// Each step of a dialog must find what it acts on; answered once the dialog
// is the active window, so a loaded machine's slow opening cannot outrun it.
function act(done, what) {
    if (!done)
        throw new Error(what);
}
kvn.when('kvn.activeWindow() === "Copy Input Settings From"',
         'act(kvn.pickCombo("Copy Input Settings From", 0, ' + sourceIndex + '), "the source");'
         + 'act(kvn.click("Copy Input Settings From", "Colour Adjust, Key and Correction"), "the colour box");'
         + 'act(kvn.clickButton("Copy Input Settings From", "OK"), "OK")',
         'kvn.log("no window Copy Input Settings From")', 20000);
expectTrue(kvn.click(W, "Copy From..."), "Copy From");
waitFor(function () { return input(clip).colourKey.enabled; }, "the key copied");
var copySave = savePreset();
var target = '(.state.inputs[] | select(.title == "Cam A"))';
var from = '(.state.inputs[] | select(.title == "Src"))';
["colourAdjust", "colourKey", "colourCorrection"].forEach(function (field) {
    kvn.log("expect-jq " + copySave + " " + target + "." + field + " == " + from + "." + field);
});
kvn.log("expect-jq " + copySave + " " + target + ".triggers == []");
kvn.log("expect-jq " + copySave + " " + target + ".effects == []");
kvn.log("expect-jq " + copySave + " [" + target + ".layers[] | select(has(\"input\"))] == []");

// --- Advanced: Apply stores the delay; an imported preset's filters are listed.
expectTrue(kvn.selectTab(W, "Advanced"), "the Advanced tab");
// Typing happens in the active window: the refreshers leave its focused field alone.
expectTrue(kvn.activate(W), "the window active");
expectTrue(kvn.typeInto(W, "0", "12", "return"), "typing the delay");
kvn.sleep(200);
expectEqual(input(clip).frameDelay, 0, "no delay before Apply");
expectTrue(kvn.click(W, "Apply"), "Apply");
waitFor(function () { return input(clip).frameDelay === 12; }, "the delay stored");
expectTrue(kvn.setFocusTo(W, "QListWidget"), "the focus leaves the delay");
var delaySave = savePreset();
kvn.log("expect-jq " + delaySave + " " + target + ".frameDelay == 12");
kvn.patchInput(clip, '{"filters":["AVI Splitter","Smart Tee"],"frameDelay":1e300}');
waitFor(function () { return kvn.listItems(W) === "AVI Splitter|Smart Tee"; }, "the filters listed");
expectTrue(hasText(W, "QLineEdit: 60"), "a huge delay shows as the longest one");
kvn.patchInput(clip, '{"frameDelay":2.7}');
waitFor(function () { return hasText(W, "QLineEdit: 2"); }, "2.7 frames show as 2");

// --- Create Virtual Input: the window closes, the copy shows the same picture.
// The clip's own picture again, which its copy takes over.
kvn.patchInput(clip, JSON.stringify({colourAdjust: {red: 0, saturation: 0}, colourKey: {enabled: false, lumaKey: 0, keyFillInput: null},
                                     colourCorrection: {gamma: [0, 0, 0], hue: 0}, frameDelay: 0}));
expectTrue(kvn.selectTab(W, "General"), "back to General");
kvn.sleep(200);
expectTrue(kvn.click(W, "Create Virtual Input"), "Create Virtual Input");
waitFor(function () { return countWindows(W) === 0; }, "the window closes");
// The monitors' gears open the settings of what they show: Src in Preview, the clip on the Output.
expectEqual(kvn.exec("PreviewInput", src), "", "Src to Preview");
waitFor(function () { return show().preview === src && show().active === clip; }, "Src in Preview, the clip on air");
var gears = rects(kvn.tipButtons("", "Input Settings"));
expectEqual(gears.length, 2, "the monitors' gears");
gears.forEach(function (gear) { kvn.mouse("", centre(gear).x, centre(gear).y, "click"); });
var srcWindow = "Input: " + input(src).number + " Src";
waitFor(function () { return countWindows(W) === 1 && countWindows(srcWindow) === 1; },
        "both monitors' windows: " + kvn.windows());
// Each closed by its own Close button, in its header.
[W, srcWindow].forEach(function (title) { expectTrue(kvn.click(title, "Close"), "the Close button of " + title); });
waitFor(function () { return countWindows(W) === 0 && countWindows(srcWindow) === 0; }, "the windows closed");
var virtuals = show().inputs.filter(function (i) { return i.title === "Virtual - Cam A"; });
expectEqual(virtuals.length, 1, "one virtual copy");
expectEqual(virtuals[0].virtualOf, clip, "it copies the clip");
expectEqual(kvn.exec("Cut", virtuals[0].key), "", "Cut to the copy");
waitFor(function () { return outputIs([[160, 90, GREEN]]); }, "the copy on the Output: " + kvn.outputPixels("160,90"), 10000);
var shown = input(clip).position;
expectTrue(shown > 15000 && shown < 30000, "the clip paused in its green quarter at " + shown);
expectTrue(kvn.saveOutput("virtual.png"), "saveOutput of the copy");
kvn.log("expect-pixel virtual.png 160,90 " + GREEN + " 40");

// --- A List input: three files through Add, a double-click plays row 3, Remove.
var list = kvn.addInput("List", "{}");
kvn.openInputSettings(list, "");
var L = "Input: " + input(list).number + " " + input(list).title;
waitFor(function () { return countWindows(L) === 1; }, "the list's window");
expectTrue(hasText(L, "QCheckBox [x]: Auto Play Next"), "Auto Play Next without a list record");
kvn.when('kvn.activeWindow() === "Add"',
         'act(kvn.typeInto("Add", "", ' + JSON.stringify('"yellow.mp4" "cyan.mp4" "magenta.mp4"') + ', "return"), "the file names")',
         'kvn.log("no window Add")', 20000);
expectTrue(kvn.click(L, "Add"), "Add");
waitFor(function () { return input(list).list && input(list).list.items.length === 3; }, "three items");
var addSave = savePreset();
var theList = '(.state.inputs[] | select(.type == "List"))';
kvn.log("expect-jq " + addSave + " [" + theList + ".list.items[].path | split(\"/\") | last] == "
        + '["yellow.mp4","cyan.mp4","magenta.mp4"]');
waitFor(function () { return kvn.listItems(L) === "yellow.mp4|cyan.mp4|magenta.mp4"; }, "three rows");
var rows = rectOf(L, "QListWidget");
// The row height: the first offset whose click makes row 2 current.
var rowHeight = 0;
for (var dy = 4; dy < 60 && !rowHeight; dy += 2) {
    kvn.mouse(L, rows.x + 30, rows.y + dy, "click");
    if (kvn.listItems(L).split("|")[1].charAt(0) === "*")
        rowHeight = dy - 2;
}
expectTrue(rowHeight > 0, "the rows of the list");
kvn.mouse(L, rows.x + 30, rows.y + 3 + Math.floor(rowHeight * 2.5), "dblclick");
waitFor(function () { return input(list).selectedIndex === 2 && input(list).state === "Running"; },
        "row 3 plays: " + JSON.stringify(input(list).selectedIndex) + " " + input(list).state);
kvn.mouse(L, rows.x + 30, rows.y + 3 + Math.floor(rowHeight * 1.5), "click");
expectTrue(kvn.click(L, "Remove"), "Remove");
waitFor(function () { return input(list).list.items.length === 2; }, "two items");
var removeSave = savePreset();
kvn.log("expect-jq " + removeSave + " [" + theList + ".list.items[].path | split(\"/\") | last] == "
        + '["yellow.mp4","magenta.mp4"]');
"ok";
