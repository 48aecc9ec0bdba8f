// User scripts through the control API: a dynamic script switches the show
// (judged over TCP), a settings script of function lines fades and cuts
// (judged by the Output's pixels and the engine's call record), an endless
// script stops with its thread gone (judged by /proc, by the thread's
// name), and the prelude's
// formats and XML document reach the script log.
var peers = JSON.parse(kvn.readFile("test-peers.json"));
var asked = 0;
// One request of scripts.peers.sh by name; its answer lines.
function ask(name) {
    asked++;
    kvn.hook("snapshotPng", "req-" + asked + "-" + name + ".png");
    var file = "resp-" + asked + ".txt";
    waitFor(function () { return kvn.fileExists(file); }, 30000, "the answer to " + name);
    return kvn.readFile(file).replace(/\s+$/, "").split("\n");
}
function log() { return kvn.hook("scriptLog"); }
function running() { return kvn.hook("scriptRunning"); }
function activeKey() { return show().active; }

kvn.updateSettings(JSON.stringify({
    web: {enabled: true, port: peers.http, enhancedSecurity: false, tcpEnabled: true, tcpPort: peers.tcp},
    display: {outputSize: "640x360"},
    scripts: [{id: "s1", name: "Intro", code: "Function=Fade&Input=2&Duration=500\nSleep 500\nFunction=Cut",
               local: false}]
}));
var colours = {};
["#FF0000", "#00FF00", "#0000FF"].forEach(function (colour) {
    colours[kvn.addInput("Colour", JSON.stringify({colour: colour}))] = colour;
});
function numberOf(key) { return show().inputs.filter(function (i) { return i.key === key; })[0].number; }
// The settings script fades input 2; the other two start on air and in preview.
var two = show().inputs.filter(function (i) { return i.number === 2; })[0].key;
var others = Object.keys(colours).filter(function (key) { return key !== two; });
var first = others[0], second = others[1];
kvn.exec("ActiveInput", first);
kvn.exec("PreviewInput", second);
waitFor(function () { return activeKey() === first && show().preview === second; }, "the start on air and in preview");

// A dynamic script over HTTP swaps preview and programme.
var cut = ask("cut");
expectEqual(cut[0], "200", "ScriptStartDynamic answers: " + cut.join(" "));
waitFor(function () { return activeKey() === second; }, "the dynamic script's Cut");
expectEqual(ask("active")[0], "XMLTEXT OK " + numberOf(second), "vmix/active over TCP");

// The settings script by name, letters in any case: input 2, then the old
// programme on air (held in preview as well, which Fade leaves alone).
kvn.exec("PreviewInput", second);
waitFor(function () { return show().preview === second; }, "the programme in preview too");
kvn.hook("calls.record");
expectEqual(ask("intro")[0], "200", "ScriptStart intro answers");
// Intro may have ended before its answer came back through curl: its
// calls, and then no script running, are what it leaves.
function introCalls() {
    return JSON.parse(kvn.hook("calls")).filter(function (c) { return c.Function === "Fade" || c.Function === "Cut"; })
        .map(function (c) { return c.Function; });
}
waitFor(function () { return introCalls().length >= 2 && running() === ""; }, 20000,
        "Intro's calls, then its end: " + JSON.stringify(introCalls()) + ", running " + running());
expectEqual(introCalls(), ["Fade", "Cut"], "the script's calls in order");
waitFor(function () { return activeKey() === second && show().preview === two; }, "the old programme back on air");
// The render thread draws the switch a few frames after the state has it.
waitFor(function () { return outputIs([[320, 180, colours[second]]]); }, "the Output drawing the old programme");
expectTrue(kvn.saveOutput("after-intro.png"), "the Output saved");
kvn.log("expect-pixel after-intro.png 320,180 " + colours[second] + " 24");

var missing = ask("missing");
expectEqual([missing[0], missing.slice(1).join("\n")], ["500", "Script not found: x"], "an unknown script");

// The prelude's formats and the XML document, in the log.
kvn.hook("scriptClearLog");
kvn.exec("ScriptStartDynamic", "", 'Console.WriteLine(String.Format("{0,5}|{1:N2}", 1, 1234.567));\n' +
         'var x = new XmlDocument(); x.LoadXml(API.XML());\n' +
         'Console.WriteLine("active=" + x.SelectSingleNode("/vmix/active").InnerText);');
waitFor(function () { return log().indexOf("active=") >= 0; }, "the script's lines");
var lines = log().split("\n").map(function (l) { return l.replace(/^\[\d\d:\d\d:\d\d\] /, ""); });
expectEqual(lines, ["    1|1,234.57", "active=" + numberOf(second)], "formatted and XML lines");

// A syntax error: one line naming the script's own line.
kvn.hook("scriptClearLog");
kvn.exec("ScriptStartDynamic", "", "var a = 1;\nvar b = ;");
waitFor(function () { return log() !== ""; }, "the error line");
expectTrue(/^\[\d\d:\d\d:\d\d\] Script "Dynamic" error: .+ \(line 2\)$/.test(log()), "the error line: " + log());

// An endless script: stopped, its thread ends. The scripts' threads are
// counted by their name: the servers' own pools grow and shrink with the
// requests beside them.
function scriptThreads() { return Number(kvn.hook("threadCount", "kvn-script")); }
waitFor(function () { return running() === "" && scriptThreads() === 0; }, 10000, "no script runs");
expectEqual(ask("loop")[0], "200", "the endless script starts");
waitFor(function () { return scriptThreads() === 1; }, "its thread: " + scriptThreads());
expectEqual(running(), "Dynamic", "it runs");
expectEqual(ask("stop")[0], "200", "ScriptStopDynamic answers");
waitFor(function () { return scriptThreads() === 0; }, 10000, "its thread gone: " + scriptThreads());
waitFor(function () { return running() === ""; }, "nothing runs: " + running());
"scripts ok";
