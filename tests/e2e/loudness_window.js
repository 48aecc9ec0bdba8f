// The Loudness Meter window, the status tile and the Self-Test window on
// the real program, judged from window pictures: typing -18 into the target
// box selects "Custom"; the 1 kHz -18 dBFS tone then reads INTEGRATED
// "−18.0" in the in-target green; the target line, the tolerance band, the
// bars and the true-peak limit line stand where the scale puts them; the
// tile shows "S −18.0 LUFS", hides with its option and opens or raises the
// meter when clicked; the Self-Test window passes 23 of 23 cases.
function titled(title) {
    return kvn.windows().split("|").filter(function (t) { return t === title; }).length;
}
function rect(title, name) {
    var text = kvn.widgetRect(title, name);
    expectTrue(text !== "", "no " + name + " in " + title);
    var r = text.split(" ")[0].split(",").map(Number);
    return {x: r[0], y: r[1], w: r[2], h: r[3]};
}
function loudness() { return JSON.parse(kvn.route("loudness")); }
var M = "Loudness Meter";
var MINUS = "\u2212";

while (JSON.parse(kvn.state()).inputs.length > 0)
    kvn.exec("RemoveInput", JSON.parse(kvn.state()).inputs[0].key);
var tone = kvn.addInput("TestSignal");
expectEqual(kvn.exec("TestSignalTone", tone, "1 kHz -18 dBFS"), "", "the tone");
expectEqual(kvn.exec("Cut", tone), "", "the tone on air");

kvn.openDialog("loudness");
waitFor(function () { return titled(M) === 1; }, 5000, "the meter window: " + kvn.windows());
kvn.openDialog("loudnessMeter");
kvn.sleep(200);
expectEqual(titled(M), 1, "one meter window");
expectEqual(kvn.widgetProperty(M, "loudnessPreset", "currentText"), "EBU R128 (-23 LUFS)", "the stored preset");
expectTrue(kvn.typeInto(M, "-23.0 LUFS", "-18", "tab"), "type -18 into the target box");
waitFor(function () { return kvn.widgetProperty(M, "loudnessPreset", "currentText") === "Custom"; }, 3000,
        "the preset follows the typed target: " + kvn.widgetProperty(M, "loudnessPreset", "currentText"));
expectEqual(loudness().target, -18, "the typed target stored");
expectEqual(loudness().preset, "Custom", "the typed target is custom");

expectEqual(kvn.exec("LoudnessReset"), "", "reset");
waitFor(function () { return loudness().seconds >= 3.5; }, 20000, "3.5 s measured: " + kvn.route("loudness"));
var integrated = rect(M, "ldValue");  // the first value is INTEGRATED's
waitFor(function () { return kvn.widgetTexts(M).indexOf(MINUS + "18.0") >= 0; }, 3000,
        "the tiles read −18.0: " + kvn.widgetTexts(M));
expectTrue(kvn.snapshotWindow(M, "meter.png"), "the meter's picture");
// The label's own top margin makes tesseract take the minus and the 1 for one glyph: cropped off.
kvn.log("expect-text meter.png " + [integrated.x, integrated.y + 9, integrated.w, integrated.h - 13].join(",") + " 18.0");
kvn.log("value-green meter.png " + [integrated.x, integrated.y, integrated.w, integrated.h].join(","));

// The bars at the scale's places: target -18, tolerance 1, scale -36 .. -9 LUFS, true peak -40 .. +3 dBTP.
var bars = rect(M, "loudnessBars");
var bottom = bars.h - 22, span = bars.h - 36;
function y(v) { return bars.y + bottom - Math.round(span * Math.min(1, Math.max(0, (v + 36) / 27))); }
function yt(v) { return bars.y + bottom - Math.round(span * Math.min(1, Math.max(0, (v + 40) / 43))); }
var at = function (x, yy) { return (bars.x + x) + "," + yy; };
kvn.log("expect-pixel meter.png " + at(33, y(-18)) + " #FFFFFF 40");                        // the target line
kvn.log("expect-pixel meter.png " + at(65, Math.round((y(-17) + y(-19)) / 2) + 2) + " #112F1E 12");  // the band between bars
kvn.log("expect-pixel meter.png " + at(65, y(-25)) + " #0A0F14 8");                          // outside the band
kvn.log("expect-pixel meter.png " + at(46, Math.round((y(-36) + y(-19)) / 2)) + " #1F6FB0 12");  // M: blue below the band
kvn.log("expect-pixel meter.png " + at(119, Math.round((y(-19) + y(-18.2)) / 2)) + " #23A043 12"); // I: green in it
kvn.log("expect-pixel meter.png " + at(119, y(-12)) + " #000000 8");                         // nothing above the value
kvn.log("expect-pixel meter.png " + at(185, Math.round((yt(-40) + yt(-19)) / 2)) + " #23A043 12"); // L true peak green
kvn.log("expect-pixel meter.png " + at(177, yt(-1)) + " #FF4747 40");                        // the limit line

// The history: the band and the target line across the plot, the short-term line at its right end.
var plot = rect(M, "loudnessHistory");
var R = {x: plot.x + 40, y: plot.y + 8, w: plot.w - 50, h: plot.h - 26};
function yh(v) { return Math.round(R.y + R.h - 1 - R.h * Math.min(1, Math.max(0, (v + 36) / 27))); }
kvn.log("expect-pixel meter.png " + (R.x + 20) + "," + (yh(-18) + 3) + " #09260F 10");   // the band, no samples yet
kvn.log("expect-pixel meter.png " + (R.x + 20) + "," + yh(-25) + " #000000 6");         // the plot's ground
kvn.log("expect-pixel meter.png " + (R.x + R.w - 3) + "," + yh(-18) + " #F2C230 60");   // the short-term line

// The status tile.
waitFor(function () { return kvn.widgetProperty("", "loudnessStatus", "text").indexOf(MINUS + "18.0") >= 0; }, 3000,
        "the tile: " + kvn.widgetProperty("", "loudnessStatus", "text"));
var tile = rect("", "loudnessStatus");
expectTrue(kvn.snapshotWindow("", "main.png"), "the main window's picture");
// tesseract reads the minus sign as a dash of its own choosing: the text judges the rest.
expectEqual(kvn.widgetProperty("", "loudnessStatus", "text").indexOf(">S</span>") > 0, true, "the letter S");
kvn.log("expect-text main.png " + [tile.x, tile.y - 2, tile.w + 10, tile.h + 4].join(",") + " 18.0 LUFS");
expectTrue(kvn.clickButton(M, "Close"), "close the meter");
waitFor(function () { return titled(M) === 0; }, 3000, "the meter closed");
expectEqual(kvn.mouse("", tile.x + 20, tile.y + Math.round(tile.h / 2), "click"), "kvn::LoudnessStatus", "the tile clicked");
waitFor(function () { return titled(M) === 1; }, 3000, "a click on the tile opens the meter: " + kvn.windows());
kvn.mouse("", tile.x + 20, tile.y + Math.round(tile.h / 2), "click");
kvn.sleep(200);
expectEqual(titled(M), 1, "a second click raises the same window");
kvn.updateSettings(JSON.stringify({ext: {loudness: {statusBar: false, target: -18, preset: "Custom"}}}));
waitFor(function () { return kvn.widgetRect("", "loudnessStatus") === ""; }, 2000, "the tile hides");

// The Self-Test window.
var T = "Loudness Self-Test";
kvn.openDialog("loudnessSelfTest");
waitFor(function () { return titled(T) === 1; }, 5000, "the self-test window: " + kvn.windows());
waitFor(function () { return kvn.widgetProperty(T, "selfTestSummary", "text") !== "Running..."; }, 60000,
        "the self-test's end");
expectEqual(kvn.widgetProperty(T, "selfTestSummary", "text"), "23 of 23 cases passed", "the summary");
kvn.sleep(100);
var summary = rect(T, "selfTestSummary");
expectTrue(kvn.snapshotWindow(T, "selftest.png"), "the self-test's picture");
kvn.log("expect-text selftest.png " + [summary.x, summary.y, Math.min(summary.w, 300), summary.h].join(",") +
        " 23 of 23 cases passed");
"ok";
