// "SendKeys" typing through XTest into the program's own window on a
// private X display: "abc~" types "abc" and Enter into the focused line
// edit of the key probe (kvn.widgetTexts); é, Ж and {F16}, which the
// keyboard map lacks, arrive too. Errors: "{enter" over HTTP (curl,
// sendkeys.peers.sh), "{F17}", "(" and "{" give their texts; a long
// text leaves the frame clock running.
// screen: 1280x720 1
var P = "Kavren Key Probe";
// The probe's line edit text and its "keys:" label.
function probe() {
    var shown = {};
    kvn.widgetTexts(P).split("\n").forEach(function (line) {
        if (line.indexOf("QLineEdit: ") === 0)
            shown.text = line.substring(11);
        else if (line.indexOf("QLabel: ") === 0)
            shown.keys = line.substring(8);
    });
    return shown;
}
function expectProbe(text, keys) {
    var wanted = {text: text, keys: keys};
    try {
        waitFor(function () { return JSON.stringify(probe()) === JSON.stringify(wanted); }, "the typed keys");
    } catch (e) {
        throw new Error("the probe shows " + JSON.stringify(probe()) + ", not " + JSON.stringify(wanted));
    }
}
function typed(text, what) {
    expectEqual(kvn.hook("keyProbe"), "ok", "the key probe");
    // The line edit holds the widget focus at once, but keys reach the
    // window only once the X server has given it the keyboard focus, which
    // Qt learns from the FocusIn that makes it the active window.
    waitFor(function () {
        kvn.activate(P);  // asked again until the window is mapped
        return kvn.activeWindow() === P && kvn.focusClass(P).indexOf("QLineEdit") === 0;
    }, "the probe focused: " + kvn.activeWindow() + " " + kvn.focusClass(P) + " in " + kvn.windows());
    expectEqual(kvn.exec("SendKeys", "", text), "", "SendKeys " + what);
}

var port = JSON.parse(kvn.readFile("test-peers.json")).http.port;
kvn.updateSettings(JSON.stringify({web: {enabled: true, port: port}}));

typed("abc~", "abc~");
expectProbe("abc", "keys: Return");

typed("é{F16}Ж", "outside the keyboard map");
expectProbe("éЖ", "keys: F16");

// A long text goes out from the event loop, a keystroke each 4 ms: the
// frame clock goes on while it is typed (typed in one wait, it would stop
// the clock for 1.2 s).
var many = new Array(301).join("k");
kvn.frameGapsStart();
typed(many + "~", "301 keystrokes");
expectProbe(many, "keys: Return");
var gaps = kvn.frameGaps().split(",").map(Number);
expectTrue(gaps[1] > 20 && gaps[0] < 600, "the frame clock while 301 keys were typed: " + kvn.frameGaps());

// One request through curl (shortcuts.peers.sh): "<status> <body>".
kvn.hook("snapshotPng", "req-1-SendKeys~{enter.png");
waitFor(function () { return kvn.fileExists("resp-1.txt"); }, "curl's answer", 30000);
expectEqual(kvn.readFile("resp-1.txt"), "500 SendKeys: missing }", "an unclosed brace over HTTP");
expectEqual(kvn.exec("SendKeys", "", "{F17}"), "SendKeys: unknown key {F17}", "F17");
expectEqual(kvn.exec("SendKeys", "", "("), "SendKeys: missing )", "a lone (");
expectEqual(kvn.exec("SendKeys", "", "{"), "SendKeys: missing }", "a lone {");
expectEqual(kvn.exec("__SendKeysParse", "", "{F17}"), "", "F17 parses");
expectEqual(kvn.exec("__SendKeysParse", "", "(ab"), "SendKeys: missing )", "the parse alone");
"ok";
