// Macros: a recording of Cut and, about 1.2 s later, Fade to input 3 plays
// back with its pause and leaves input 3's colour on the Output; a macro
// that replays itself keeps one runner and the program answering; the
// Macros window is single, makes "Macro 1", turns a playing macro's row
// green, renames and deletes as the list rules say, imports beside existing
// names and exports the macros file, which
// macros.check.sh judges with jq beside settings.json.
function status() { return JSON.parse(kvn.hook("macrosStatus")); }
function macroNamed(name) { return status().macros.filter(function (m) { return m.name === name; })[0]; }
function names() { return status().macros.map(function (m) { return m.name; }); }
function windowsTitled(title) { return kvn.windows().split("|").filter(function (t) { return t === title; }).length; }

while (show().inputs.length > 0)
    kvn.exec("RemoveInput", show().inputs[0].key);
var red = kvn.addInput("Colour", '{"colour":"#FF0000"}');
var green = kvn.addInput("Colour", '{"colour":"#00FF00"}');
var blue = kvn.addInput("Colour", '{"colour":"#0000FF"}');
kvn.patchInput(blue, '{"title":"Blue Cam"}');
expectEqual(input(blue).number, 3, "the blue input is number 3");

// --- The window: one of it, New makes "Macro 1" ---
var tools = JSON.parse(kvn.dialogs()).tools;
["Auto Director", "Audio Ducking", "Signal Monitor", "Macros"].forEach(function (t) {
    expectTrue(tools.indexOf(t) >= 0, "the Tools entry " + t + ": " + tools);
});
kvn.openDialog("macros");
waitFor(function () { return windowsTitled("Macros") === 1; }, "the Macros window: " + kvn.windows());
kvn.openDialog("macros");
kvn.sleep(200);
expectEqual(windowsTitled("Macros"), 1, "one Macros window after a second open");
kvn.openDialog("click:macros.new");
expectEqual(names(), ["Macro 1"], "New makes Macro 1");

// --- Recording ---
expectEqual(kvn.exec("PreviewInput", red), "", "red on Preview");
expectEqual(kvn.exec("MacroRecordStart", "", "Show"), "", "MacroRecordStart");
expectEqual(kvn.exec("Cut"), "", "Cut");
kvn.sleep(1200);
expectEqual(kvn.execJson("Fade", JSON.stringify({Input: "3", Duration: "500"})), "", "Fade to input 3");
expectEqual(kvn.exec("MacroRecordStop"), "", "MacroRecordStop");
waitFor(function () { return show().active === blue; }, "the recorded fade ended on blue");
var recorded = JSON.parse(kvn.settings()).ext.macros.macros.filter(function (m) { return m.name === "Show"; })[0];
expectEqual(recorded.steps.map(function (s) { return s.fn; }), ["Cut", "Fade"], "the recorded functions");
expectEqual(recorded.steps[0].delay, 0, "the first step waits nothing");
expectTrue(Math.abs(recorded.steps[1].delay - 1200) <= 150, "the Fade's pause: " + recorded.steps[1].delay);
expectEqual(recorded.steps[1].input, "Blue Cam", "the Fade's input by its unique title");
expectEqual(recorded.steps[1].params, {Duration: "500"}, "the Fade's other parameters");

// --- Playing: both steps 1.2 s apart; the row of the playing macro turns green ---
expectEqual(kvn.exec("Cut", red), "", "back to red");
expectEqual(kvn.exec("PreviewInput", green), "", "green on Preview");
kvn.hook("calls.record");
var started = Date.now();
expectEqual(kvn.exec("MacroPlay", "", " show "), "", "MacroPlay show");
var cutAt = 0;
waitFor(function () {
    var fns = JSON.parse(kvn.hook("calls")).map(function (c) { return c.Function; });
    if (!cutAt && fns.indexOf("Cut") >= 0)
        cutAt = Date.now();
    return fns.indexOf("Cut") >= 0;
}, "the macro's Cut");
expectTrue(macroNamed("Show").running, "Show plays");
var list = kvn.widgetRect("Macros", "macros.list").split(" ")[0].split(",").map(Number);
// Row 2 (Show) of the list; row 1 is Macro 1, selected. The window polls
// the runners: it is saved once the row's text turns green, as the check
// counts it.
var row = [list[0] + 2, list[1] + 20, 120, 18];
var rowPoints = [];
for (var ry = row[1]; ry < row[1] + row[3]; ++ry)
    for (var rx = row[0]; rx < row[0] + row[2]; ++rx)
        rowPoints.push(rx + "," + ry);
waitFor(function () {
    return kvn.windowPixels("Macros", rowPoints.join(";")).split(";").filter(function (p) {
        var c = p.split(",").map(Number);
        return c[1] >= 70 && c[1] > c[0] + 40 && c[1] > c[2] + 40;
    }).length > 5;
}, "the playing macro's row green", 20000);
expectTrue(kvn.snapshotWindow("Macros", "playing.png"), "the window while Show plays");
kvn.log("macros-row playing.png " + row.join(","));
var fadeAt = 0;
waitFor(function () {
    var fns = JSON.parse(kvn.hook("calls")).map(function (c) { return c.Function; });
    if (fns.indexOf("Fade") >= 0)
        fadeAt = Date.now();
    return fadeAt > 0;
}, 4000, "the macro's Fade");
expectTrue(fadeAt - cutAt >= 1000 && fadeAt - cutAt <= 1500, "Cut and Fade apart: " + (fadeAt - cutAt) + " ms");
expectEqual(JSON.parse(kvn.hook("calls")).map(function (c) { return c.Function; }),
            ["MacroPlay", "Cut", "Fade"], "the calls of the play");
waitFor(function () { return !macroNamed("Show").running && show().active === blue; }, "the play ended on blue");
expectTrue(kvn.saveOutput("played.png"), "the Output after the play");
expectEqual(macroNamed("Show").executed, 2, "both steps ran");
expectEqual(macroNamed("Show").error, "", "no step failed");

// --- Refusals ---
expectTrue(kvn.exec("MacroPlay").indexOf("Value must be the macro name") >= 0, "MacroPlay without a name");
expectTrue(kvn.exec("MacroPlay", "", "x").indexOf("Macro not found: x") >= 0, "MacroPlay of an unknown macro");

// --- A macro that replays itself with no pause: one runner, the program answers ---
kvn.exec("MacroRecordStart", "", "Self");
kvn.exec("MacroRecordStop");
var stored = JSON.parse(kvn.settings()).ext.macros;
stored.macros.forEach(function (m) {
    if (m.name === "Self")
        m.steps = [{delay: 0, fn: "MacroPlay", input: "", params: {}, value: "Self"}];
});
kvn.updateSettings(JSON.stringify({ext: {macros: stored}}));
waitFor(function () { return macroNamed("Self").steps === 1; }, "the Self step");
expectEqual(kvn.exec("MacroPlay", "", "Self"), "", "MacroPlay Self");
eventually(function () { expectEqual(status().running, 1, "one runner while Self replays itself"); });
expectTrue(macroNamed("Self").running, "Self still plays");
expectEqual(kvn.exec("MacroStop", "", "Self"), "", "MacroStop Self");
expectEqual(status().running, 0, "nothing plays after the stop");

// --- Import beside Intro and Macro 3: Intro (2) and Macro 4 ---
var kept = JSON.parse(kvn.settings()).ext.macros.macros.filter(function (m) { return m.name === "Show"; });
kvn.updateSettings(JSON.stringify({ext: {macros: {macros: kept.concat([{name: "Intro", steps: []},
                                                                      {name: "Macro 3", steps: []}])}}}));
waitFor(function () { return names().join() === "Show,Intro,Macro 3"; }, "Show, Intro and Macro 3: " + names());
// The file window is filled once it is up.
function whenImportWindow(step) {
    kvn.when('kvn.windows().split("|").indexOf("Import Macros") >= 0', step, "", 10000);
}
whenImportWindow('kvn.typeInto("Import Macros", "", "fixture.json")');
expectTrue(kvn.click("Macros", "Import…"), "Import…");
waitFor(function () { return names().indexOf("Macro 4") >= 0; }, "the imported macros: " + names());
expectEqual(names(), ["Show", "Intro", "Macro 3", "Macro 4", "Intro (2)"], "the imported names");
var imported = JSON.parse(kvn.settings()).ext.macros.macros;
expectEqual([imported[3].steps[0].delay, imported[4].steps[0].delay, imported[4].steps[0].fn],
            [86400000, 0, "Cut"], "the imported delays clamped and the function's spelling");
expectTrue(imported[4].id !== "from-the-file", "the imported macro has a new id");
// A file that is not JSON: a warning, nothing changes.
var before = names().length;
whenImportWindow('kvn.typeInto("Import Macros", "", "broken.json"); kvn.answerModal("OK", 800)');
expectTrue(kvn.click("Macros", "Import…"), "Import… of the broken file");
kvn.sleep(300);
expectEqual(names().length, before, "the broken file adds nothing");

// --- Rename and delete in the list ---
kvn.openDialog("select:macros.list#2");
expectTrue(kvn.click("Macros", "Rename"), "Rename Macro 3");
expectTrue(kvn.typeInto("Macros", "Macro 3", "   "), "a name of spaces");
kvn.sleep(200);
expectEqual(names()[2], "Macro 3", "a name of spaces keeps the old one");
expectTrue(kvn.click("Macros", "Rename"), "Rename Macro 3 again");
expectTrue(kvn.typeInto("Macros", "Macro 3", "intro"), "another macro's name");
waitFor(function () { return names()[2] === "intro (3)"; }, "the renamed macro: " + names());
kvn.openDialog("select:macros.list#0");
kvn.answerModal("No", 600);
kvn.openDialog("click:macros.delete");
waitFor(function () { return kvn.modalAnswersLeft() === 0; }, "the question answered", 3000);
expectEqual(names()[0], "Show", "a No keeps the macro with steps");
kvn.openDialog("click:macros.new");
expectEqual(names().length, 6, "New adds an empty macro");
kvn.openDialog("click:macros.delete");
expectEqual(names().length, 5, "an empty macro goes without a question");

// --- Export: "Kavren Macros.json" in Documents ---
kvn.answerModal("Save", 800);
expectTrue(kvn.click("Macros", "Export…"), "Export…");
waitFor(function () { return kvn.fileExists("home/Documents/Kavren Macros.json"); }, "the exported file");

// --- The Tools menu: the Automation submenu ---
kvn.closeWindows();
kvn.capturePopup("tools.png", 500, "");
kvn.openToolsMenu();
waitFor(function () { return kvn.fileExists("tools.png"); }, "the Tools menu's picture", 20000);
"ok";
