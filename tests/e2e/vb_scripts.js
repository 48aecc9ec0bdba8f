// VB.NET scripts in the real program: a dynamic script's interpolated format
// in the script log; a 40-line settings script (choose_input.vb, copied in by
// the set-up) that walks the XML state, chooses an input and cuts to it,
// judged by the engine's call record and the Output's pixels; a With block
// failing on its own line; 200,000 "(" in a dynamic script capped on their
// line; and a 1 MB line translated and run.
function lines() {
    return kvn.hook("scriptLog").split("\n").filter(function (l) { return l !== ""; })
        .map(function (l) { return l.replace(/^\[\d\d:\d\d:\d\d\] /, ""); });
}
function ended() { return kvn.hook("scriptRunning") === ""; }
// Starts a dynamic script and waits for it to end and leave `count` lines.
function runDynamic(code, count, what) {
    kvn.hook("scriptClearLog");
    kvn.exec("ScriptStartDynamic", "", code);
    waitFor(function () { return ended() && lines().length >= count; }, 10000, what);
    return lines();
}

var chooser = kvn.readFile("choose_input.vb");
expectEqual(chooser.split("\n").length, 41, "the settings script's lines and its last line feed");
expectEqual(kvn.vbToJs(chooser.replace(/\n/g, "\r\n")).split("\n").length, 41, "one JavaScript line per VB.NET line");
expectEqual(kvn.vbToJs("Dim x As Integer = 2 ^ 10"), "var x = 2 ** 10;", "the harness's translation");

expectEqual(runDynamic('Dim x As Integer = 2 ^ 10 : Console.WriteLine($"{x:N0}")', 1, "the formatted line"),
            ["1,024"], "the dynamic script's line");

kvn.updateSettings(JSON.stringify({
    display: {outputSize: "640x360"},
    scripts: [{id: "c", name: "Chooser", code: chooser, local: false}]
}));
var colours = ["#FF0000", "#00FF00", "#0000FF"];
var keys = colours.map(function (colour) { return kvn.addInput("Colour", JSON.stringify({colour: colour})); });
function numberOf(key) { return show().inputs.filter(function (i) { return i.key === key; })[0].number; }
// The first colour on air: the script skips it (and every input of another
// kind) and takes the next Colour input.
var onAir = keys[0], chosen = keys[1];
kvn.exec("ActiveInput", onAir);
waitFor(function () { return show().active === onAir; }, "the first colour on air");

kvn.hook("scriptClearLog");
kvn.hook("calls.record");
expectEqual(kvn.exec("ScriptStart", "", "chooser"), "", "ScriptStart by name in any case");
waitFor(function () { return ended() && /^chose /.test(lines()[lines().length - 1]); }, 10000, "the chooser's report");
var calls = JSON.parse(kvn.hook("calls")).filter(function (c) {
    return c.Function === "PreviewInput" || c.Function === "Cut";
});
expectEqual(calls.map(function (c) { return c.Function; }), ["PreviewInput", "Cut"], "the chooser's calls in order");
var report = lines();
expectEqual(report[report.length - 1], "chose " + numberOf(chosen), "the chooser's choice");
var others = show().inputs.length - keys.length;
expectEqual(report.length, others + 2, "a skipped line per input of another kind: " + report.join(" | "));
expectTrue(report[others].indexOf("looked at " + show().inputs.length + " inputs: ") === 0, "the chooser's count");
waitFor(function () { return show().active === chosen; }, "the chosen colour on air");
waitFor(function () { return outputIs([[320, 180, colours[1]]]); }, "the Output drawing the chosen colour");
expectTrue(kvn.saveOutput("after-chooser.png"), "the Output saved");
kvn.log("expect-pixel after-chooser.png 320,180 " + colours[1] + " 24");

// A With block compiles to nothing the engine takes: the error names line 3.
var withLines = runDynamic("Dim sb As New StringBuilder()\nConsole.WriteLine(\"never\")\nWith sb\n" +
                           "    .Append(\"x\")\nEnd With", 1, "the With block's error");
expectEqual(withLines.length, 1, "only the error line: " + withLines.join(" | "));
expectTrue(/^Script "Dynamic" error: .+ \(line 3\)$/.test(withLines[0]), "the With error line: " + withLines[0]);

// 200,000 "(" are capped on their line; the program translates and runs on.
var deep = runDynamic("Console.WriteLine(\"first\")\nDim x = " + new Array(200001).join("(") + "1", 2, "the capped line");
expectEqual(deep, ["first", 'Script "Dynamic" error: Expression too deeply nested (line 2)'], "the capped script");
expectEqual(runDynamic("Dim s = \"" + new Array(1000001).join("x") + "\" : Console.WriteLine(Len(s))", 1, "a 1 MB line"),
            ["1000000"], "a 1 MB line translated and run");
expectEqual(show().active, chosen, "the show unchanged");
"vb scripts ok";
