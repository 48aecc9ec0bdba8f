// The shortcut editor on the real program, opened by its test hook: a new
// shortcut gets Ctrl+Shift+F5 from the key capture (harness keys), Fade
// from the Select Function dialog and Mix 2, and OK writes it to
// settings.json (read back from the file); Ctrl+Shift+F5 pressed in the
// main window then runs Fade on that mix (the "calls" hook). Editing an
// existing shortcut with a gamepad button 4 captured keeps its place and
// id and stores the button as its first extra key; Cancel leaves
// settings.json as it was (the check compares two copies with cmp).
// screen: 1920x1080 1
var failures = [];
// Opens the editor of `id` and runs `body` in it once it shows (a failure
// is kept and the dialog cancelled); returns how the dialog ended.
function inEditor(id, title, body) {
    var n = inEditor.bodies.push(body) - 1;
    kvn.when('kvn.widgetRects(' + JSON.stringify(title) + ', "QComboBox") !== ""',
             "inEditor.run(" + n + ", " + JSON.stringify(title) + ")",
             'failures.push("no window ' + title + '")', 15000);
    kvn.hook("controls.shortcutEditor", id);
    waitFor(function () { return kvn.hook("controls.result") !== "open"; }, title + " to close", 30000);
    expectEqual(failures, [], "the steps in " + title);
    return JSON.parse(kvn.hook("controls.result"));
}
inEditor.bodies = [];
inEditor.run = function (n, title) {
    try {
        inEditor.bodies[n]();
    } catch (e) {
        failures.push(title + ": " + e.message);
        kvn.clickButton(title, "Cancel");
    }
};
function storedFile() {
    return JSON.parse(kvn.readFile("data/settings.json"));
}
function ids(list) {
    return list.map(function (s) { return s.id; });
}

while (show().inputs.length > 0)
    kvn.exec("RemoveInput", show().inputs[0].key);
kvn.addInput("Colour", '{"colour":"#0000FF"}');
var studio = kvn.addInput("Mix", "{}");
kvn.patchInput(studio, JSON.stringify({title: "Studio"}));
kvn.updateSettings(JSON.stringify({shortcuts: [
    {id: "first", key: "F1", fn: "Cut"},
    {id: "pad-me", key: "F2", fn: "Cut", title: "Pad"},
    {id: "last", key: "F3", fn: "Cut"}
]}));

// A new shortcut: capture, Select Function, Mix 2, OK.
var W = "Add Shortcut";
var added = inEditor("", W, function () {
    expectTrue(kvn.clickButton(W, "Click to press a key"), "the capture button");
    expectEqual(kvn.widgetProperty(W, "capture", "text"), "Press a key...", "listening");
    expectTrue(kvn.key(W, "F5", "ctrl+shift"), "Ctrl+Shift+F5");
    waitFor(function () {
        return kvn.widgetProperty(W, "modCtrl", "checked") === "true" &&
               kvn.widgetProperty(W, "modShift", "checked") === "true";
    }, "Ctrl and Shift ticked");
    expectEqual(kvn.widgetProperty(W, "capture", "text"), "Click to press a key", "the capture ended");
    // The Select Function dialog runs inside the click.
    kvn.when('kvn.widgetRects("Select Function", "QListWidget") !== ""', "inEditor.run(" +
             (inEditor.bodies.push(function () {
                 var F = "Select Function";
                 expectTrue(kvn.typeInto(F, "", "fade", "none"), "typing fade");
                 var at = kvn.listItemAt(F, "Fade").split(",").map(Number);
                 expectEqual(at.length, 2, "the Fade row");
                 kvn.mouse(F, at[0], at[1], "click");
                 expectTrue(kvn.clickButton(F, "OK"), "OK in Select Function");
             }) - 1) + ', "Select Function")', 'failures.push("no Select Function")', 15000);
    expectTrue(kvn.clickTip(W, "Select Function"), "the Function button");
    expectEqual(kvn.widgetProperty(W, "function", "text"), "Fade   \u25BE", "Fade chosen");
    // Visible lists: Key/Control, Input, Mix, Display.
    expectTrue(kvn.pickCombo(W, 2, 1), "Mix 2");
    expectEqual(kvn.widgetProperty(W, "mix", "currentText"), "2  Studio", "Mix 2 named after the Mix input");
    expectTrue(kvn.clickButton(W, "OK"), "OK");
});
expectEqual(added, {result: "ok"}, "the new shortcut stored");
var waited = waitFor(function () {
    var list = storedFile().shortcuts || [];
    return list.length === 4 && list[3].mix === 2;
}, "settings.json with the new shortcut", 3000);
kvn.log("settings.json held the new shortcut " + waited + " ms after OK");
var fresh = storedFile().shortcuts[3];
expectEqual([fresh.key, fresh.modifiers, fresh.fn, fresh.mix], ["F5", ["Ctrl", "Shift"], "Fade", 2], "the stored shortcut");
expectTrue(/^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/.test(fresh.id), "a fresh id: " + fresh.id);
expectEqual(ids(storedFile().shortcuts).slice(0, 3), ["first", "pad-me", "last"], "appended after the others");

// Ctrl+Shift+F5 in the main window runs Fade on Mix 2 (the call's Mix counts the Mix inputs from 1).
expectTrue(kvn.activate("Kavren"), "the main window active");
kvn.hook("calls.record");
expectTrue(kvn.key("Kavren", "F5", "ctrl+shift"), "Ctrl+Shift+F5 in the main window");
waitFor(function () { return JSON.parse(kvn.hook("calls")).length > 0; }, "a call");
expectEqual(JSON.parse(kvn.hook("calls")), [{Function: "Fade", Mix: "1", Value: ""}], "Fade on Mix 2");

// Editing: a gamepad button 4 captured; the place and the id stay.
W = "Edit Shortcut";
var edited = inEditor("pad-me", W, function () {
    expectTrue(kvn.clickButton(W, "Click to press a key"), "the capture button");
    // The poll reports changes only: release, then hold button 4.
    kvn.hook("gamepadButtons", "");
    kvn.hook("gamepadButtons", "4");
    waitFor(function () { return kvn.widgetProperty(W, "key", "currentText") === "JoystickButtonDown"; },
            "the button captured");
    kvn.hook("gamepadButtons", "");
    expectEqual([kvn.widgetProperty(W, "button", "value"), kvn.widgetProperty(W, "capture", "text")], ["4", ""],
                "Button 4 shown, the modifier row hidden");
    expectTrue(kvn.clickButton(W, "OK"), "OK");
});
expectEqual(edited, {result: "ok"}, "the edit stored");
var list = JSON.parse(kvn.settings()).shortcuts;
expectEqual(ids(list), ["first", "pad-me", "last", fresh.id], "the order and ids");
expectEqual([list[1].key, list[1].extraKeys, list[1].modifiers, list[1].title],
            ["JoystickButtonDown", ["4"], [], "Pad"], "the edited shortcut");

// Cancel after edits stores nothing.
expectEqual(kvn.hook("settings.copyFile", "before-cancel.json"), "ok", "the copy before Cancel");
var cancelled = inEditor("last", W, function () {
    expectTrue(kvn.typeInto(W, "", "Not kept", "none"), "a title typed");
    expectTrue(kvn.clickButton(W, "Cancel"), "Cancel");
});
expectEqual(cancelled, {cancelled: true}, "Cancel");
expectEqual(kvn.hook("settings.copyFile", "after-cancel.json"), "ok", "the copy after Cancel");
kvn.log("expect-jq data/settings.json .shortcuts[3].modifiers==[\"Ctrl\",\"Shift\"]");
kvn.log("expect-jq data/settings.json .shortcuts[3].mix==2");
kvn.log("expect-jq data/settings.json .shortcuts[1].extraKeys==[\"4\"]");
"ok";
