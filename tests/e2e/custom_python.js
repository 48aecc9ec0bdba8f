// The Python side of the custom inputs in the real program: the set-up
// window's package step on a fake interpreter, editable copies of an
// example, and one worker running the shipped solid.py under Debian's
// Python: "ready" with its controls, then a "done" for every frame.
var work = kvn.readFile("work-folder.txt");
var fake = work + "/data/python-env/bin/python3";

kvn.hook("custom.setup", "scipy");  // the packages another feature asks for
var title = "Set up Python for Custom inputs";
waitFor(function () { return kvn.windows().indexOf(title) >= 0; }, "the set-up window", 5000);
expectTrue(kvn.clickButton(title, "Install"), "Install pressed");
var step = "> " + fake + " -m pip install --disable-pip-version-check --upgrade numpy pillow scipy";
try {
    waitFor(function () { return kvn.widgetTexts(title).indexOf(step) >= 0; }, "the package step logged", 10000);
} catch (e) {
    throw new Error(e.message + ": " + kvn.widgetTexts(title) + " // " + kvn.dumpWidgets(title, 8));
}
waitFor(function () { return kvn.widgetTexts(title).indexOf("installing -m pip install") >= 0; },
        "the fake interpreter ran", 10000);
kvn.closeWindows();

var copies = [1, 2, 3].map(function () {
    var path = kvn.hook("custom.copyExample", "tone.py");
    return path.substr(path.lastIndexOf("/") + 1);
});
expectEqual(copies, ["tone.py", "tone 2.py", "tone 3.py"], "three copies of the tone example");

var solid = kvn.hook("custom.copyExample", "solid.py");
expectEqual(kvn.hook("custom.worker", JSON.stringify({script: solid, python: "/usr/bin/python3"})), "started",
            "the worker starts");
function seen() { return JSON.parse(kvn.hook("custom.worker", "")); }
waitFor(function () { return (seen().counts || {}).done >= 5; }, "five frames answered", 20000);
var run = seen();
var ready = run.received.filter(function (m) { return m.t === "ready"; })[0];
expectEqual(ready.err, "", "solid.py loads");
expectEqual(ready.controls.map(function (c) { return c.name + ":" + c.type; }), ["colour:color"],
            "the declared control");
expectEqual(ready.ports, [], "no ports");
expectEqual(run.status.state, "running", "the worker's state");
expectTrue(/^3\.\d+\.\d+, numpy \d/.test(run.status.python), "the versions: " + run.status.python);
expectTrue(run.received.filter(function (m) { return m.t === "done"; }).every(function (m) { return m.video; }),
           "every frame delivers a picture");
kvn.hook("custom.worker", "stop");
"custom python ok";
