// "SendKeys" typing through XTest into the program's own window on a
// private X display: "abc~" types "abc" and Enter into the focused line
// edit of the key probe (kvn.widgetTexts); é, Ж and {F16}, which the
// keyboard map lacks, arrive too. Errors: "{enter" over HTTP (curl,
// sendkeys.peers.sh), "{F17}", "(" and "{" give their texts.
// screen: 1280x720 1
function expectEqual(actual, expected, what) {
    if (JSON.stringify(actual) !== JSON.stringify(expected))
        throw new Error(what + ": expected " + JSON.stringify(expected) + ", got " + JSON.stringify(actual));
}
function waitFor(condition, what, ms) {
    for (var waited = 0; waited < (ms || 5000); waited += 50) {
        if (condition())
            return;
        kvn.sleep(50);
    }
    throw new Error("timed out: " + what);
}
var requests = 0;
function api(fn, value) {
    requests += 1;
    var n = requests;
    kvn.hook("snapshotPng", "req-" + n + "-" + fn + "~" + value + ".png");
    waitFor(function () { return kvn.fileExists("resp-" + n + ".txt"); }, "curl's answer " + n, 30000);
    return kvn.readFile("resp-" + n + ".txt");
}
var P = "Kavren Key Probe";
function probe() { return kvn.widgetTexts(P).split("\n"); }
function typed(text, what) {
    expectEqual(kvn.hook("keyProbe"), "ok", "the key probe");
    waitFor(function () {
        kvn.activate(P);  // asked again until the window is mapped
        return kvn.focusClass(P).indexOf("QLineEdit") === 0;
    },
            "the probe focused: " + kvn.activeWindow() + " " + kvn.focusClass(P) + " in " + kvn.windows());
    expectEqual(kvn.exec("SendKeys", "", text), "", "SendKeys " + what);
}

var port = JSON.parse(kvn.readFile("test-peers.json")).http.port;
kvn.updateSettings(JSON.stringify({web: {enabled: true, port: port}}));

typed("abc~", "abc~");
waitFor(function () { return probe().indexOf("keys: Return") >= 0; }, "Enter: " + probe());
expectEqual(probe().indexOf("abc") >= 0, true, "the text: " + probe());

typed("é{F16}Ж", "outside the keyboard map");
waitFor(function () { return probe().indexOf("éЖ") >= 0 && probe().indexOf("keys: F16") >= 0; },
        "é, F16 and Ж: " + probe());

expectEqual(api("SendKeys", "{enter"), "500 SendKeys: missing }", "an unclosed brace over HTTP");
expectEqual(kvn.exec("SendKeys", "", "{F17}"), "SendKeys: unknown key {F17}", "F17");
expectEqual(kvn.exec("SendKeys", "", "("), "SendKeys: missing )", "a lone (");
expectEqual(kvn.exec("SendKeys", "", "{"), "SendKeys: missing }", "a lone {");
expectEqual(kvn.exec("__SendKeysParse", "", "{F17}"), "", "F17 parses");
expectEqual(kvn.exec("__SendKeysParse", "", "(ab"), "SendKeys: missing )", "the parse alone");
"ok";
