// An open whose read outlasts the web caller's wait (the readers held by a
// harness hook, as a large preset on a loaded machine): the caller is told
// "Still opening <path>" with 202 after the server's 15 s, not "Busy"; once
// the read goes on, the preset opens, the log says so and a toast shows it;
// an open that fails then is logged as failed.
// time-limit: 180
var peers = JSON.parse(kvn.readFile("test-peers.json"));
var work = kvn.readFile("work-folder.txt");
kvn.updateSettings(JSON.stringify({web: {enabled: true, port: peers.http.port}}));
kvn.sleep(500);  // the server listening
var preset = work + "/held.kavr";
expectEqual(kvn.exec("SavePreset", "", preset), "", "the preset to open");
expectEqual(kvn.exec("AddInput", "", "colour|#FF0000"), "", "a change since");
expectEqual(kvn.exec("SavePreset", "", work + "/other.kavr"), "", "the show's preset another");
function log() { return kvn.readFile("data/logs/kavren.log"); }

expectEqual(kvn.hook("holdReaders", "1"), "held", "the readers held");
kvn.writeFile("ask-1", "get Function=OpenPreset&Value=" + encodeURIComponent(preset));
waitFor(function () { return kvn.fileExists("answer-1"); }, "the caller's answer", 40000);
var answer = kvn.readFile("answer-1");
kvn.log("while held: " + answer);
expectTrue(/^202 [0-9.]+ Still opening /.test(answer) && answer.indexOf("Still opening " + preset) > 0,
           "told the open goes on: " + answer);
expectTrue(Number(answer.split(" ")[1]) >= 14, "after the server's wait: " + answer);
expectTrue(kvn.hook("stateXml", "").indexOf("<preset>" + work + "/other.kavr</preset>") >= 0, "not open yet");

expectEqual(kvn.hook("holdReaders", ""), "released", "the readers go on");
waitFor(function () { return kvn.hook("stateXml", "").indexOf("<preset>" + preset + "</preset>") >= 0; },
        "the preset open", 10000);
waitFor(function () { return log().indexOf("API: OpenPreset done") >= 0; }, "the outcome in the log", 5000);
waitFor(function () { return kvn.windows().indexOf("OpenPreset done") >= 0; }, "the outcome on screen: " + kvn.windows(),
        5000);
expectEqual(show().inputs.length, 2, "the preset's show, without the change");

// A failure comes the same way: a file that is no preset.
var bad = work + "/bad.kavr";
kvn.writeFile(bad, "not a preset");
kvn.hook("holdReaders", "1");
kvn.writeFile("ask-2", "get Function=OpenPreset&Value=" + encodeURIComponent(bad));
waitFor(function () { return kvn.fileExists("answer-2"); }, "the second answer", 40000);
expectTrue(kvn.readFile("answer-2").indexOf("Still opening " + bad) > 0, "told again: " + kvn.readFile("answer-2"));
kvn.hook("holdReaders", "");
waitFor(function () { return log().indexOf("API: OpenPreset failed: Unable to open " + bad) >= 0; },
        "the failure in the log", 10000);
expectTrue(kvn.hook("stateXml", "").indexOf("<preset>" + preset + "</preset>") >= 0, "the show as it was");
"open outlasts wait ok";
