// Keyboard shortcuts on the real program. A shortcut Q -> PreviewInput 1
// in the settings: the Q key pressed through XTest (xdotool, beside the
// program: shortcuts.watch.sh) previews input 1, also under the Russian
// layout, where that key prints a Cyrillic letter; a stored [Shift, Meta]
// S fires on Ctrl+Shift+S. "KeyPress" with Value F5 over HTTP (curl,
// shortcuts.peers.sh) runs both F5 shortcuts; an A<->B chain of extra keys
// stops after five runs; a disabled shortcut never runs; ten failing runs
// within a second show one toast.
// screen: 1920x1080 1
function previewNumber() {
    var s = show();
    for (var i = 0; i < s.inputs.length; ++i)
        if (s.inputs[i].key === s.preview)
            return i + 1;
    return 0;
}
function preview(n) {
    kvn.exec("PreviewInput", String(n));
    expectEqual(previewNumber(), n, "preview before the step");
}
// One step of the watcher: true when it pressed, false when it had no tools.
function watcher(step) {
    kvn.hook("snapshotPng", "go-" + step + ".png");
    waitFor(function () { return kvn.fileExists("done-" + step + ".txt"); }, "the watcher's " + step, 20000);
    var done = kvn.readFile("done-" + step + ".txt").trim();
    expectTrue(done === "pressed" || done === "skipped", "the watcher's " + step + ": " + done);
    return done === "pressed";
}
var requests = 0;
// "<status> <body>" of /api?Function=<fn>&Value=<value> by curl.
function api(fn, value) {
    requests += 1;
    var n = requests;
    kvn.hook("snapshotPng", "req-" + n + "-" + fn + "~" + value + ".png");
    waitFor(function () { return kvn.fileExists("resp-" + n + ".txt"); }, "curl's answer " + n, 30000);
    return kvn.readFile("resp-" + n + ".txt");
}

var port = JSON.parse(kvn.readFile("test-peers.json")).http.port;
while (show().inputs.length > 0)
    kvn.exec("RemoveInput", show().inputs[0].key);
for (var i = 0; i < 8; ++i)
    kvn.addInput("Colour", '{"colour":"#' + (i % 2 ? "FF0000" : "0000FF") + '"}');
kvn.updateSettings(JSON.stringify({
    web: {enabled: true, port: port},
    shortcuts: [
        {key: "Q", fn: "PreviewInput", input: "1"},
        {key: "S", modifiers: ["Shift", "Meta"], fn: "PreviewInput", input: "2"},
        {key: "F5", fn: "PreviewInputNext"},
        {key: "F5", fn: "PreviewInputNext"},
        {key: "A", fn: "PreviewInputNext", extraKeys: ["B"]},
        {key: "B", fn: "PreviewInputNext", extraKeys: ["A", "7"]},
        {key: "D", fn: "PreviewInput", input: "8", disabled: true},
        {key: "F9", fn: "PreviewInput", input: "99"}
    ]
}));
expectTrue(kvn.activate("Kavren"), "the main window active");
expectTrue(!/LineEdit|SpinBox|TextEdit/.test(kvn.focusClass("Kavren")), "no text entry focused: " + kvn.focusClass("Kavren"));

// The Q key through XTest, under US and then Russian.
preview(4);
if (watcher("q-us")) {
    waitFor(function () { return previewNumber() === 1; }, "Q previews input 1: " + previewNumber());
    preview(4);
    expectTrue(watcher("q-ru"), "the Russian press");
    waitFor(function () { return previewNumber() === 1; }, "the Q key under ru previews input 1: " + previewNumber());
    kvn.hook("snapshotPng", "go-us.png");
    preview(4);
    expectTrue(watcher("ctrl-shift-s"), "Ctrl+Shift+S");
    waitFor(function () { return previewNumber() === 2; }, "Ctrl+Shift+S previews input 2: " + previewNumber());
} else {
    kvn.log("no xdotool: the XTest presses are skipped");
}

// KeyPress over HTTP runs both F5 shortcuts.
preview(1);
kvn.hook("calls.record");
expectEqual(api("KeyPress", "F5"), "200 Function completed successfully.", "KeyPress F5 over HTTP");
expectEqual(JSON.parse(kvn.hook("calls")), [{Function: "KeyPress", Value: "F5"}], "the calls");
expectEqual(previewNumber(), 3, "both F5 shortcuts ran");

// A <-> B: A, B, A, B, A run, then the chain stops ("7" is a button number).
preview(1);
expectEqual(kvn.exec("KeyPress", "", "A"), "", "KeyPress A");
expectEqual(previewNumber(), 6, "five runs of the chain");

// Disabled shortcuts, keys without shortcuts and an empty Value.
preview(1);
expectEqual(kvn.exec("KeyPress", "", "D"), "", "KeyPress D");
expectEqual(kvn.exec("KeyPress", "", "Z"), "", "KeyPress Z");
expectEqual(kvn.exec("KeyPress", "", ""), "", "KeyPress without a Value");
expectEqual(previewNumber(), 1, "nothing ran");

// Ten failing runs within a second: one toast.
function failureToasts() {
    return kvn.windows().split("|").filter(function (t) { return t.indexOf("Shortcut F9: PreviewInput \u2014 ") === 0; });
}
var started = Date.now();
for (var n = 0; n < 10; ++n)
    kvn.exec("KeyPress", "", "F9");
expectTrue(Date.now() - started < 1000, "ten runs within a second");
waitFor(function () { return failureToasts().length > 0; }, "the failure toast: " + kvn.windows());
kvn.sleep(300);
expectEqual(failureToasts().length, 1, "one toast: " + kvn.windows());
"ok";
