// The control editors' pickers on the real program, opened by test hooks:
// the Select Function dialog filters by a padded, upper-case text and hands
// back the name picked; Find Control names a key combination pressed through
// the harness and a button of a controller held through the gamepad hook;
// the learn window hands Ctrl+F5 to its callback and nothing on Cancel; the
// "Select Value" picker's grab shows each value's colour on its button (the
// judge reads the pixels with ffmpeg).
// screen: 1920x1080 1
function result() { return kvn.hook("controls.result"); }
// A modal window runs its own loop inside the script's waits, so what is
// done in it runs as a deferred step once it shows (the prelude's inModal):
// `hook` opens it, `body` drives it and the result of the hook's window
// comes back.
function hookModal(title, hook, arg, body) {
    inModal(title, function () { kvn.hook(hook, arg); }, function () { return result() !== "open"; }, body);
    return JSON.parse(result());
}

// Select Function: the filter "  VOL " keeps every name holding vol, any
// case; picking Fade and OK hands Fade back.
var expected = JSON.parse(kvn.functions()).map(function (f) { return f.name; })
    .filter(function (n) { return n.toLowerCase().indexOf("vol") >= 0; });
expectTrue(expected.length > 10, "a real list: " + expected.length);
var picked = hookModal("Select Function", "controls.selectFunction", "", function () {
    var W = "Select Function";
    expectTrue(kvn.typeInto(W, "", "  VOL ", "none"), "typing the filter");
    var lists = kvn.listItems(W).split("||");
    expectEqual(lists.length, 2, "the group and name lists");
    var listed = lists[1].split("|").map(function (n) { return n.replace(/^\*/, ""); });
    expectEqual(listed.slice().sort(), expected.slice().sort(), "the names holding vol");
    expectTrue(kvn.widgetTexts(W).indexOf(expected.length + " functions") >= 0, "the count line");
    expectTrue(kvn.typeInto(W, "  VOL ", "fade", "none"), "typing fade");
    var at = kvn.listItemAt(W, "Fade").split(",").map(Number);
    expectEqual(at.length, 2, "the Fade row");
    kvn.mouse(W, at[0], at[1], "click");
    expectTrue(kvn.clickButton(W, "OK"), "OK");
});
expectEqual(picked, {result: "Fade"}, "the chosen name");

// Find Control: Ctrl+Shift+A, then button 3 of a controller.
var found = hookModal("Find Control", "controls.findControl", "", function () {
    var W = "Find Control";
    expectTrue(kvn.key(W, "A", "ctrl+shift"), "Ctrl+Shift+A");
    waitFor(function () { return kvn.widgetTexts(W).indexOf("Ctrl + Shift + A") >= 0; }, "Ctrl + Shift + A shown");
    // The key handler arms again on the loop's next turn: press until taken.
    waitFor(function () {
        kvn.hook("gamepadButtons", "");
        kvn.hook("gamepadButtons", "3");
        return kvn.widgetTexts(W).indexOf("Joystick Button 3") >= 0;
    }, "Joystick Button 3 shown");
    kvn.hook("gamepadButtons", "");
    expectTrue(kvn.clickButton(W, "OK"), "OK");
});
expectEqual(found, {result: {button: 3, key: "JoystickButtonDown", modifiers: [], text: "Joystick Button 3"}},
            "the found control");

// The learn window: Ctrl+F5 reaches the callback; Cancel calls nothing.
var learned = hookModal("Find Control", "controls.learn", "", function () {
    expectTrue(kvn.key("Find Control", "F5", "ctrl"), "Ctrl+F5");
    waitFor(function () { return kvn.widgetTexts("Find Control").indexOf("Ctrl + F5") >= 0; }, "Ctrl + F5 shown");
    expectTrue(kvn.clickButton("Find Control", "OK"), "OK");
});
expectEqual([learned.result.key, learned.result.modifiers], ["F5", ["Ctrl"]], "the learned key");
var cancelled = hookModal("Find Control", "controls.learn", "", function () {
    expectTrue(kvn.key("Find Control", "F6", ""), "F6");
    waitFor(function () { return kvn.widgetTexts("Find Control").indexOf("F6") >= 0; }, "F6 shown");
    expectTrue(kvn.clickButton("Find Control", "Cancel"), "Cancel");
});
expectEqual(cancelled, {cancelled: true}, "Cancel calls no callback");

// The "Select Value" picker of the APCmini square pads: a colour per value,
// read beside each button's label, inside its border.
var colours = ["#333333", "#2DBE2D", "#1C7A1C", "#E53935", "#962420", "#FDD835", "#A08A20"];
var value = hookModal("Select Value", "controls.selectValue", "AKAI APCmini Square LED|3", function () {
    var points = colours.map(function (colour, v) {
        var r = rectOf("Select Value", "value" + v);
        return (r.x + 6) + "," + Math.round(r.y + r.h / 2);
    });
    // Saved once the picker paints its colours.
    eventually(function () {
        var got = kvn.windowPixels("Select Value", points.join(";")).split(";");
        colours.forEach(function (colour, v) {
            expectTrue(nearHex(got[v].split(",").map(Number), colour.substring(1), 12), "value " + v + ": " + got[v]);
        });
    });
    expectTrue(kvn.snapshotWindow("Select Value", "picker.png"), "the picker's grab");
    colours.forEach(function (colour, v) {
        kvn.log("expect-pixel picker.png " + points[v] + " " + colour + " 12");
    });
    expectTrue(kvn.clickButton("Select Value", "Cancel"), "Cancel");
});
expectEqual(value, {cancelled: true}, "Cancel picks nothing");
"done";
