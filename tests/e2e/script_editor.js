// The Edit Script dialog on the real program, opened for a new script by
// its test hook: the text typed in, its gutter read by tesseract (1 to 4),
// the language selector's round trip, Start (the engine's call record
// holds "Cut", the Output's pixels change, the log pane shows the script's
// print), Test of a text with an error on its first line ("(line 1)", no
// call), then OK: the settings hold the script (read back, and jq on
// settings.json after the run).
function result() { return kvn.hook("controls.result"); }
// The dialog a test hook opens, driven by `body` (the prelude's inModal);
// how it ended.
function hookModal(title, hook, arg, body) {
    inModal(title, function () { kvn.hook(hook, arg); }, function () { return result() !== "open"; }, body, 60000);
    return JSON.parse(result());
}
var W = "Edit Script";
function code() { return kvn.widgetProperty(W, "scriptCode", "plainText"); }
function pane() { return kvn.widgetProperty(W, "scriptOutput", "plainText"); }

kvn.updateSettings(JSON.stringify({display: {outputSize: "640x360"}}));
while (show().inputs.length > 0)
    kvn.exec("RemoveInput", show().inputs[0].key);
var red = kvn.addInput("Colour", '{"colour":"#FF0000"}');
var blue = kvn.addInput("Colour", '{"colour":"#0000FF"}');
kvn.exec("ActiveInput", red);
kvn.exec("PreviewInput", blue);
waitFor(function () { return show().active === red && show().preview === blue; }, "red on air, blue in preview");
waitFor(function () { return outputIs([[320, 180, "#FF0000"]]); }, "red on the Output");

var script = '// js\nAPI.Function("Cut")\nconsole.log("cut made by " + "Intro")\n// end';
var broken = "let = ;\nAPI.Function(\"Cut\")";
var saved = hookModal(W, "controls.scriptEditor", "", function () {
    // An empty editor beside a named field: a first character pasted, so
    // that typeInto finds the editor by its text.
    kvn.setClipboard("x");
    expectTrue(kvn.setFocusTo(W, "scriptCode"), "the editor focused");
    expectTrue(kvn.key(W, "V", "ctrl"), "Ctrl+V");
    waitFor(function () { return code() === "x"; }, "the pasted character");
    expectTrue(kvn.typeInto(W, "x", script, "none"), "typing the script");
    expectEqual(code(), script, "the editor's text");
    expectTrue(kvn.typeInto(W, "Script1", "Intro", "none"), "typing the name");
    expectTrue(kvn.widgetTexts(W).indexOf("4 lines") >= 0, "the line count");

    kvn.sleep(200);
    expectTrue(kvn.snapshotWindow(W, "editor.png"), "the window's grab");
    var gutter = rectOf(W, "codeGutter");
    kvn.log("expect-text editor.png " + [gutter.x, gutter.y + 2, gutter.w - 2, 4 * 22].join(",") + " 1234");

    // VB.NET takes the marker line away, JavaScript puts it back.
    expectTrue(kvn.pickCombo(W, 0, 0), "VB.NET picked");
    expectEqual(code(), script.replace("// js\n", ""), "the text without its marker");
    expectTrue(kvn.pickCombo(W, 0, 1), "JavaScript picked");
    expectEqual(code(), script, "the text restored exactly");

    kvn.hook("calls.record");
    expectTrue(kvn.clickButton(W, "Start"), "Start");
    waitFor(function () { return pane().indexOf("cut made by Intro") >= 0; }, "the print in the log pane", 10000);
    waitFor(function () { return kvn.widgetTexts(W).indexOf("Stopped") >= 0; }, "the run ended", 10000);
    var cuts = JSON.parse(kvn.hook("calls")).filter(function (c) { return c.Function === "Cut"; });
    expectEqual(cuts.length, 1, "one Cut called");
    waitFor(function () { return show().active === blue; }, "blue on air");
    waitFor(function () { return outputIs([[320, 180, "#0000FF"]]); }, "blue on the Output");
    expectTrue(kvn.saveOutput("after-start.png"), "the Output saved");
    kvn.log("expect-pixel after-start.png 320,180 #0000FF 24");

    // Test compiles only: the error's line, and no call.
    expectTrue(kvn.typeInto(W, script, broken, "none"), "typing a broken script");
    kvn.hook("calls.record");
    expectTrue(kvn.clickButton(W, "Test"), "Test");
    waitFor(function () { return pane().indexOf("(line 1)") >= 0; }, "the error on line 1 in the log pane");
    expectTrue(pane().indexOf('Script "Intro" (JavaScript) error: ') >= 0, "the error line: " + pane());
    kvn.sleep(300);
    expectEqual(JSON.parse(kvn.hook("calls")), [], "Test called nothing");
    expectEqual(show().active, blue, "the programme unchanged");

    expectTrue(kvn.typeInto(W, broken, script, "none"), "the script again");
    expectTrue(kvn.clickButton(W, "OK"), "OK");
});
expectEqual(saved, {result: true}, "OK stored the script");
var scripts = JSON.parse(kvn.settings()).scripts;
expectEqual(scripts.map(function (s) { return [s.name, s.code, s.local]; }), [["Intro", script, false]],
            "the settings' scripts");
kvn.log("expect-jq data/settings.json .scripts[0].name==\"Intro\" and .scripts[0].code==" + JSON.stringify(script)
        + " and (.scripts[0].id | length) == 36");
"done";
