// The Settings window's Shortcuts, Activators and Scripting pages on the
// live settings: Find on the Shortcuts page with Ctrl+F5 pressed through
// the harness in the learn window selects the shortcut bound to it, Clone
// and Remove act at once, Export writes the stored list (jq) and Import of
// it with Add doubles the list under new ids, Clear empties it; the
// activators' messages ("Note 1 36-43"), Clone, Move Down
// and Remove written to the settings at once and kept by Cancel (read back
// and judged by jq on settings.json after the run); a stored script that
// cuts to a red input and ends turns "Running" into "Stopped" and the
// Output reads red (pixels); Stop ends a looping one, and Remove of a
// running one asks, stops and removes it.
var S = "Settings";
function rows() { return kvn.tableRows(S).split("\n"); }
function stored() { return JSON.parse(kvn.settings()); }

kvn.updateSettings(JSON.stringify({
    display: {outputSize: "640x360"},
    shortcuts: [
        {id: "k1", key: "F4", fn: "Cut"},
        {id: "m1", key: "MIDINoteOn", fn: "Fade", midi: {channel: 0, note: 36, type: "Note"}},
        {id: "k2", key: "F5", modifiers: ["Ctrl"], fn: "Stinger1", duration: 500}
    ],
    activators: [
        {id: "a1", control: "Note", channel: 1, noteFrom: 36, noteTo: 43, event: "Input", input: "1", type: "Button LED"},
        {id: "a2", control: "ControlChange", channel: 2, noteFrom: 50, noteTo: 0, event: "Recording", type: "Fader"}
    ],
    scripts: [
        {id: "s1", name: "ToRed", code: '// js\nSleep(400)\nAPI.Function("Cut")', local: false},
        {id: "s2", name: "Loop", code: "// js\nwhile (true) { Sleep(50) }", local: false}
    ]
}));
while (show().inputs.length > 0)
    kvn.exec("RemoveInput", show().inputs[0].key);
var blue = kvn.addInput("Colour", '{"colour":"#0000FF"}');
var red = kvn.addInput("Colour", '{"colour":"#FF0000"}');
kvn.exec("ActiveInput", blue);
kvn.exec("PreviewInput", red);
waitFor(function () { return show().active === blue && show().preview === red; }, "blue on air, red in preview");

// Buttons are found by their text in every built page, so each page opens
// in a window of its own.
kvn.openSettings("Shortcuts");
waitFor(function () { return rows().length === 3; }, "the shortcuts listed");
expectEqual(rows()[2].split(" \u00A6 "), ["Ctrl + F5", "Stinger1", "", "", "500", ""], "the Ctrl+F5 row");
expectEqual(rows()[1].split(" \u00A6 ")[0], "MIDINoteOn Note 36", "the MIDI row's keys");
inModal("Find Control", function () { kvn.clickButton(S, "Find"); }, function () { return true; }, function () {
    expectTrue(kvn.key("Find Control", "F5", "ctrl"), "Ctrl+F5");
    waitFor(function () { return kvn.widgetTexts("Find Control").indexOf("Ctrl + F5") >= 0; }, "Ctrl + F5 seen");
    expectTrue(kvn.clickButton("Find Control", "OK"), "OK");
});
expectTrue(rows()[2].charAt(0) === "*", "the shortcut of Ctrl+F5 selected: " + rows().join(" / "));
expectTrue(kvn.clickButton(S, "Clone"), "Clone");
expectEqual(stored().shortcuts.map(function (s) { return s.fn; }), ["Cut", "Fade", "Stinger1", "Stinger1"],
            "the copy stored at once after its source");
expectTrue(kvn.clickButton(S, "Remove"), "Remove the copy");
expectEqual(stored().shortcuts.map(function (s) { return s.id; }), ["k1", "m1", "k2"], "the copy removed");

// Export, then Import of the same file with Add: the list twice, the
// copies under new ids (jq on the exported file, in the home folder where
// the file dialog starts, after the run as well).
inModal("Export Shortcuts", function () { kvn.clickButton(S, "Export"); }, function () { return true; }, function () {
    expectTrue(kvn.typeInto("Export Shortcuts", "Kavren Shortcuts.json", "exported.json", "return"), "the file name");
});
// The file is written on a worker: it is whole once it holds the list.
function fileHolds(name, list) {
    try {
        return JSON.stringify(JSON.parse(kvn.readFile(name))) === JSON.stringify(list);
    } catch (e) {
        return false;
    }
}
waitFor(function () { return fileHolds("home/exported.json", stored().shortcuts); }, "the file holds the stored list");
kvn.log("expect-jq home/exported.json [.[].id]==[\"k1\",\"m1\",\"k2\"] and .[2].modifiers==[\"Ctrl\"]");
// The Replace or Add question follows once the file has been read.
kvn.when('kvn.widgetTexts("Kavren").indexOf("Replace the existing Shortcuts") >= 0', 'kvn.answerModal("Add", 0)',
         'kvn.log("no Replace or Add question")', 15000);
inModal("Import Shortcuts", function () { kvn.clickButton(S, "Import"); }, function () { return true; }, function () {
    expectTrue(kvn.typeInto("Import Shortcuts", "", "exported.json", "return"), "the file name");
});
waitFor(function () { return stored().shortcuts.length === 6; }, "the imported copies stored");
var doubled = stored().shortcuts;
expectEqual(doubled.map(function (s) { return s.fn; }), ["Cut", "Fade", "Stinger1", "Cut", "Fade", "Stinger1"],
            "the imported copies added");
expectTrue(doubled[3].id !== "k1" && doubled[5].id !== "k2", "new ids for the copies");
kvn.answerModal("Yes", 300);
expectTrue(kvn.clickButton(S, "Clear"), "Clear");
expectEqual(stored().shortcuts, [], "cleared");
expectTrue(kvn.clickButton(S, "Cancel"), "Cancel");
waitFor(function () { return kvn.windows().indexOf(S) < 0; }, "the window closed");

kvn.openSettings("Activators");
waitFor(function () { return rows().length === 2; }, "the activators listed");
expectEqual(rows().map(function (r) { return r.split(" \u00A6 ")[3]; }), ["Note 1 36-43", "ControlChange 2 50"],
            "the messages");
expectEqual(rows()[0].split(" \u00A6 ")[1], "1 " + input(blue).title, "input 1 by number and title");
expectTrue(kvn.clickTableRow(S, 0), "the first row");
expectTrue(kvn.clickButton(S, "Clone"), "Clone");
var list = stored().activators;
expectEqual(list.length, 3, "a copy stored at once");
expectTrue(list[1].id !== "a1" && list[1].noteFrom === 36 && list[0].id === "a1", "the copy after its source");
expectTrue(rows()[1].charAt(0) === "*", "the copy selected");
expectTrue(kvn.clickTip(S, "Move Down"), "Move Down");
expectEqual(stored().activators.map(function (a) { return a.id; }).slice(0, 3)[2], list[1].id, "the copy moved down");
expectTrue(kvn.clickButton(S, "Remove"), "Remove");
expectEqual(stored().activators.map(function (a) { return a.id; }), ["a1", "a2"], "the copy removed");
// Exported and imported again: the same activators appended under new ids.
inModal("Export Activators", function () { kvn.clickButton(S, "Export"); }, function () { return true; }, function () {
    expectTrue(kvn.typeInto("Export Activators", "Kavren Activators.json", "activators.json", "return"), "the file");
});
waitFor(function () { return fileHolds("home/activators.json", stored().activators); }, "the exported activators");
inModal("Import Activators", function () { kvn.clickButton(S, "Import"); }, function () { return true; }, function () {
    expectTrue(kvn.typeInto("Import Activators", "", "activators.json", "return"), "the file");
});
waitFor(function () { return stored().activators.length === 4; }, "the imported activators stored");
var four = stored().activators;
expectEqual(four.map(function (a) { return a.noteFrom; }), [36, 50, 36, 50], "the file's activators appended");
expectTrue(four[2].id !== "a1" && four[3].id !== "a2" && four[2].id !== four[3].id, "with new ids");
expectEqual(rows().map(function (r) { return r.replace(/^\*/, "").split(" \u00A6 ")[3]; }),
            ["Note 1 36-43", "ControlChange 2 50", "Note 1 36-43", "ControlChange 2 50"], "four rows");

// Cancel keeps what the page changed.
expectTrue(kvn.clickButton(S, "Cancel"), "Cancel");
expectEqual(stored().activators.length, 4, "Cancel keeps the changes");
waitFor(function () { return kvn.windows().indexOf(S) < 0; }, "the window closed");
kvn.openSettings("Scripting");
waitFor(function () { return rows().length === 3; }, "the scripts listed");
expectEqual(rows().map(function (r) { return r.replace(/^\*/, ""); }),
            ["Dynamic \u00A6 Stopped", "ToRed \u00A6 Stopped", "Loop \u00A6 Stopped"], "the script rows");
expectTrue(kvn.clickTableRow(S, 1), "ToRed");
expectTrue(kvn.clickButton(S, "Start"), "Start");
waitFor(function () { return rows()[1].indexOf("Running") >= 0; }, "ToRed running");
waitFor(function () { return rows()[1].indexOf("Stopped") >= 0; }, "ToRed stopped", 10000);
waitFor(function () { return show().active === red; }, "red on air");
waitFor(function () { return outputIs([[320, 180, "#FF0000"]]); }, "red on the Output");
expectTrue(kvn.saveOutput("after-script.png"), "the Output saved");
kvn.log("expect-pixel after-script.png 320,180 #FF0000 24");

expectTrue(kvn.clickTableRow(S, 2), "Loop");
expectTrue(kvn.clickButton(S, "Start"), "Start Loop");
waitFor(function () { return rows()[2].indexOf("Running") >= 0; }, "Loop running");
expectTrue(kvn.clickButton(S, "Stop"), "Stop");
waitFor(function () { return rows()[2].indexOf("Stopped") >= 0; }, "Loop stopped");
expectTrue(kvn.clickButton(S, "Start"), "Start Loop again");
waitFor(function () { return rows()[2].indexOf("Running") >= 0; }, "Loop running again");
kvn.answerModal("Yes", 300);
expectTrue(kvn.clickButton(S, "Remove"), "Remove the running script");
waitFor(function () { return rows().length === 2; }, "Loop gone from the page");
expectEqual(stored().scripts.map(function (s) { return s.name; }), ["ToRed"], "Loop removed from the settings");
expectEqual(kvn.hook("scriptRunning"), "", "nothing runs");

expectTrue(kvn.clickButton(S, "Cancel"), "Cancel");
kvn.log("expect-jq home/activators.json [.[].id]==[\"a1\",\"a2\"]");
kvn.log("expect-jq data/settings.json [.activators[].noteFrom]==[36,50,36,50] and [.scripts[].name]==[\"ToRed\"]"
        + " and .shortcuts==[]");
"done";
