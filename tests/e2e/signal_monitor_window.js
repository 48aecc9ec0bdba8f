// The Signal Monitor window with the monitor off: one window for both dialog
// names, the six check rows top to bottom in the checks' order, no threshold
// editor for input errors, the off status line with "Monitor off" rows whose
// "Now" cells are measured all the same, and typed thresholds that reach
// settings.json (judged with jq by the check).
var W = "Signal Monitor";
var ids = ["black", "frozen", "silence", "clipping", "inputError", "lowFps"];
var labels = ["Program black", "Program frozen", "Master silence", "Master clipping", "Input errors", "Low render fps"];
function windowsTitled(title) { return kvn.windows().split("|").filter(function (t) { return t === title; }).length; }
function prop(name, what) { return kvn.widgetProperty(W, name, what || "text"); }

while (show().inputs.length > 0)
    kvn.exec("RemoveInput", show().inputs[0].key);
kvn.addInput("Colour", '{"colour":"#FFFFFF"}');
expectEqual(kvn.exec("Cut", "1"), "", "white on the programme");

kvn.openDialog("signalMonitor");
waitFor(function () { return windowsTitled(W) === 1; }, "the Signal Monitor window: " + kvn.windows());
kvn.openDialog("watchdog");
kvn.sleep(200);
expectEqual(windowsTitled(W), 1, "one window after the second dialog name");

var ys = ids.map(function (id) { return rectOf(W, "wd.enable." + id).y; });
expectEqual(ys.slice().sort(function (a, b) { return a - b; }), ys, "the rows top to bottom: " + ys);
var shown = kvn.widgetTexts(W).split("\n").filter(function (line) {
    return labels.indexOf(line.replace(/^QLabel: /, "")) >= 0;
}).map(function (line) { return line.replace(/^QLabel: /, ""); });
expectEqual(shown, labels, "the row labels in order");
expectEqual(prop("wd.threshold.inputError", "objectName"), "", "no threshold editor for input errors");
expectEqual(prop("wd.threshold.black", "objectName"), "wd.threshold.black", "the black threshold editor");

waitFor(function () { return prop("wd.status") === "Off \u2014 values are shown, nothing is reported"; },
        "the off status line");
expectEqual(ids.map(function (id) { return prop("wd.state." + id); }),
            ["Monitor off", "Disabled", "Monitor off", "Monitor off", "Monitor off", "Monitor off"],
            "the states while off (frozen is off by default)");
// Measured while off: the white programme's luma reaches the status document.
waitFor(function () { return JSON.parse(kvn.route("automation", "/automation/status")).watchdog.luma > 90; },
        "the luma measured while off");

expectEqual(kvn.typeInto(W, "2.0 %", "5", "tab"), true, "typing the black threshold");
expectEqual(kvn.typeInto(W, "-50 dBFS", "-40", "tab"), true, "typing the silence threshold");
waitFor(function () {
    var checks = JSON.parse(kvn.settings()).ext.watchdog.checks;
    return checks[0].threshold === 5 && checks[2].threshold === -40;
}, "the typed thresholds in the settings");
expectEqual(JSON.parse(kvn.route("automation", "/automation/status")).watchdog.active, false, "still off");
