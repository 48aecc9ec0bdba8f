// The Shortcut Templates dialog on the real program, opened by its test
// hook: "Stream Deck 15" exported through the file dialog (the check
// compares the file, ids aside, with tests/ui/data/stream_deck_15.json),
// imported back as "Stream Deck 15 (2)", applied to the empty list, then
// "Numeric Keypad" with Replace and "X-Keys 24" with Append (read back in
// that order), and Save Graphic: ffprobe reads the PNG as twice the
// picture's logical size, ffmpeg finds the badge and key colours at their
// points and tesseract reads key labels.
// screen: 1920x1080 1
var T = "Shortcut Templates";
var failures = [];
function runBody() {
    try {
        body();
    } catch (e) {
        failures.push(e.message);
    }
    kvn.clickButton(T, "Close");
}
function pick(name) {
    var at = kvn.listItemAt(T, name).split(",").map(Number);
    expectEqual(at.length, 2, "the row " + name);
    kvn.mouse(T, at[0], at[1], "click");
    waitFor(function () { return kvn.listItems(T).indexOf("*" + name) >= 0 || current() === name; }, name + " selected");
}
// The selected row's text ("*" marks the current item of listItems).
function current() {
    var rows = kvn.listItems(T).split("||")[0].split("|");
    for (var i = 0; i < rows.length; ++i)
        if (rows[i].charAt(0) === "*")
            return rows[i].substring(1);
    return "";
}
// Clicks `button`, whose file dialog gets `name` typed over `proposed`.
function throughFileDialog(button, dialog, proposed, name) {
    kvn.when('kvn.widgetRects(' + JSON.stringify(dialog) + ', "QLineEdit") !== ""',
             'kvn.typeInto(' + JSON.stringify(dialog) + ', ' + JSON.stringify(proposed) + ', ' +
             JSON.stringify(name) + ', "return")', 'failures.push("no dialog ' + dialog + '")', 15000);
    expectTrue(kvn.clickButton(T, button), button);
}
function stored() {
    return JSON.parse(kvn.settings()).shortcuts || [];
}
var picture = {};
function body() {
    expectEqual(current(), "Current", "Current selected at first");
    expectEqual(kvn.widgetProperty(T, "apply", "enabled"), "false", "Apply off for Current");
    pick("Stream Deck 15");
    expectTrue(kvn.widgetTexts(T).indexOf("15 shortcuts") >= 0, "the count");
    throughFileDialog("Export", "Export Shortcuts", "Stream Deck 15.json", "sd15.json");
    waitFor(function () { return kvn.fileExists("home/sd15.json"); }, "the exported file");

    throughFileDialog("Import", "Import Shortcuts", "", "sd15.json");
    waitFor(function () { return current() === "Stream Deck 15 (2)"; }, "the import selected: " + kvn.listItems(T));
    expectEqual(kvn.widgetProperty(T, "apply", "enabled"), "true", "Apply on for the import");

    // Into the empty list without a question, then Replace, then Append.
    expectTrue(kvn.clickButton(T, "Apply"), "Apply");
    expectEqual(stored().length, 15, "the import applied");
    pick("Numeric Keypad");
    kvn.answerModal("Replace", 400);  // the question box of the same title
    expectTrue(kvn.clickButton(T, "Apply"), "Apply Numeric Keypad");
    pick("X-Keys 24");
    kvn.answerModal("Append", 400);
    expectTrue(kvn.clickButton(T, "Apply"), "Apply X-Keys 24");

    pick("Stream Deck 15 (2)");
    // Drawn as wide as the scroll area's inside (its border is 1 px) less 18.
    var r = rectOf(T, "picture");
    picture = {w: Math.max(560, r.w - 2 - 18), h: 276 + 18 * 5 + 30};
    throughFileDialog("Save Graphic", "Save Graphic", "Stream Deck 15 (2).png", "sd.png");
    waitFor(function () { return kvn.fileExists("home/sd.png"); }, "the saved graphic");
}

kvn.updateSettings(JSON.stringify({shortcuts: []}));
kvn.when('kvn.widgetRects("' + T + '", "QListWidget") !== ""', "runBody()", 'failures.push("no window")', 15000);
kvn.hook("controls.shortcutTemplates", "");
waitFor(function () { return kvn.hook("controls.result") !== "open"; }, "the dialog to close", 60000);
expectEqual(failures, [], "the steps in the dialog");

var list = stored();
expectEqual(list.length, 39, "Numeric Keypad replaced the list, X-Keys 24 appended");
expectEqual(list.slice(0, 15).filter(function (s) { return !s.midi; }).length, 15, "the keypad's keys first");
expectEqual(list.slice(15).filter(function (s) { return s.midi && s.key === "MIDINoteOn"; }).length, 24,
            "then the X-Keys notes");
expectEqual([list[0].key, list[14].key, list[15].midi.note, list[38].midi.note], ["NumPad1", "Divide", 0, 23],
            "in template order");
kvn.log("expect-jq data/settings.json .shortcuts|length==39");
kvn.log("expect-jq data/settings.json .shortcuts[0].key==\"NumPad1\"");
kvn.log("expect-jq data/settings.json .shortcuts[38].midi.note==23");

// The picture: 2W x 2H (the Stream Deck's 276 px and five legend rows); its keys at
// x0 = (W - 368) / 2, 76 apart, each with a badge 3 px inside its corner.
var W = picture.w, H = picture.h;
kvn.log("expect-media home/sd.png stream:v:0:width=" + 2 * W);
kvn.log("expect-media home/sd.png stream:v:0:height=" + 2 * H);
var x0 = (W - 368) / 2;
// The corners and the middle of the block (each judge decodes the file once).
[0, 4, 7, 10, 14].forEach(function (i) {
    var kx = x0 + 76 * (i % 5), ky = 30 + 76 * Math.floor(i / 5);
    kvn.log("expect-pixel home/sd.png " + Math.round(2 * (kx + 4.5)) + "," + Math.round(2 * (ky + 4.5)) + " #0B7A0B 24");
    kvn.log("expect-pixel home/sd.png " + Math.round(2 * (kx + 58)) + "," + Math.round(2 * (ky + 8)) + " #1D3A1D 16");
});
kvn.log("expect-pixel home/sd.png " + Math.round(2 * (x0 - 10)) + ",40 #111111 8");
kvn.log("expect-text home/sd.png " + Math.round(2 * x0) + ",60,152,128 F13");
kvn.log("expect-text home/sd.png " + Math.round(2 * (x0 + 76)) + ",60,152,128 F14");
"ok";
