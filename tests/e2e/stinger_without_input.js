// A stinger with no input assigned runs as a fade and says why once, in a
// toast and the log, however often it runs.
function shownToasts() { return JSON.parse(kvn.hook("toasts", "shown")); }
function said(text) { return shownToasts().filter(function (t) { return t === text; }).length; }
function logged(text) {
    return kvn.readFile("data/logs/kavren.log").split("\n").filter(function (l) { return l.indexOf(text) >= 0; }).length;
}
var why = "Stinger 2 has no input, so it ran as a 500 ms Fade: choose its input in Overlay Settings \u25B8 Stinger 2";
var red = kvn.addInput("Colour", '{"colour":"#FF0000"}');
var blue = kvn.addInput("Colour", '{"colour":"#0000FF"}');
expectEqual(kvn.exec("Cut", red), "", "red on air");
waitFor(function () { return outputIs([[960, 540, "#FF0000"]]); }, "red on the Output");

expectEqual(kvn.exec("Stinger2", blue), "", "Stinger2 without an input");
waitFor(function () { return show().active === blue && !show().transitionActive; }, "the fade to blue done");
waitFor(function () { return outputIs([[960, 540, "#0000FF"]]); }, "blue on the Output");
expectEqual(said(why), 1, "the toast: " + JSON.stringify(shownToasts()));
waitFor(function () { return logged(why) === 1; }, "the log line");

expectEqual(kvn.exec("Stinger2", red), "", "Stinger2 again");
waitFor(function () { return show().active === red && !show().transitionActive; }, "the fade back to red done");
expectEqual(said(why), 1, "said once");
expectEqual(logged(why), 1, "logged once");
"stinger without input ok";
