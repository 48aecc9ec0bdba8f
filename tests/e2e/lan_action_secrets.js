// netns:
// A stored action that sets a stream's key or password holds the
// operator's secret in its Value: a LAN caller (no web password, the
// default; lan_action_secrets.peers.sh, from the LAN peer's address) is
// shown it nowhere and has it written nowhere. The operator keeps a macro,
// a shortcut, a Signal Monitor check, an input's trigger, a Scheduler
// event, a rundown step and a local shortcut with a secret each; the LAN
// reads /automation/macros, /clock/state and /api/kavren (before this
// user's own program reads the macros, whose reply still holds them)
// and has a .vmix, a .kavr, a .kavrz, a settings .config and the rundown's
// CSV saved, which lan_action_secrets.check.sh judges: no secret as
// written, each 0600.
var ports = JSON.parse(kvn.readFile("test-peers.json"));
var work = kvn.readFile("work-folder.txt");
var R = work + "/recordings";
function step(fn, value) { return {fn: fn, value: value}; }
function act(fn, value) { return {"function": fn, value: value}; }
kvn.updateSettings(JSON.stringify({
    web: {enabled: true, port: ports.web, password: "", lanOnly: true, allowLocal: true, tcpEnabled: true,
          tcpPort: ports.tcp, tcpLanOnly: true},
    recording: {folder: R},
    shortcuts: [{id: "s1", key: "F2", fn: "StreamingSetKey", value: "0,shortcut-secret-key"}],
    ext: {macros: {macros: [{id: "m1", name: "keys", steps: [step("StreamingSetKey", "0,macro-secret-key"),
                                                             step("StreamingSetPassword", "0,macro-secret-pw"),
                                                             step("StreamingSetURL", "1,rtmp://ingest.example/live/macro-url-key"),
                                                             step("Cut", "macro-kept")]}]},
          watchdog: {checks: [{fn: "StreamingSetKey", value: "0,check-secret-key"}]}}
}));
var operatorShow = {format: "Kavren-preset", state: {
    inputs: [{key: "cam", type: "Colour", title: "Cam", source: {colour: "#FF0000"},
              triggers: [{trigger: "OnTransitionIn", "function": "StreamingSetKey", value: "0,trigger-secret-key"}]}],
    ext: {scheduler: {enabled: false, events: [{id: "e1", time: "03:00:00", repeat: "Daily",
                                                "function": "StreamingSetPassword", value: "0,event-secret-pw"}]},
          rundown: {segments: [{id: "g1", name: "Open", steps: [act("StreamingSetKey", "0,rundown-secret-key")]}]},
          localShortcuts: [{id: "l1", key: "F3", local: true, fn: "StreamingSetKey", value: "0,local-secret-key"}]}}};
expectTrue(kvn.writeFile(R + "/show.kavr", JSON.stringify(operatorShow)), "the operator's show");
expectEqual(kvn.exec("OpenPreset", "", R + "/show.kavr"), "", "opened in the window");
waitFor(function () { return show().inputs.length === 1; }, "its input");
waitFor(function () { return kvn.readFile(R + "/show.kavr").length > 0 && JSON.parse(kvn.hook("macrosStatus")).macros.length === 1; },
        "the macro kept");

var secrets = ["shortcut-secret-key", "macro-secret-key", "macro-secret-pw", "macro-url-key", "check-secret-key",
               "trigger-secret-key", "event-secret-pw", "rundown-secret-key", "local-secret-key"];
function holding(text) { return secrets.filter(function (s) { return text.indexOf(s) >= 0; }); }

// What the LAN reads.
[["/automation/macros", "macro-kept"], ["/clock/state", "StreamingSetPassword = ***"], ["/api/kavren", "Kavren"]].forEach(function (read) {
    var answer = lanCall("http " + read[0]);
    expectEqual(answer.slice(0, 4), "200 ", "the LAN reads " + read[0]);
    expectTrue(answer.indexOf(read[1]) > 0, read[0] + " shows the rest: " + answer.slice(0, 300));
    expectEqual(holding(answer), [], "secrets the LAN was shown by " + read[0]);
});
// This user's own program, asking the same after the LAN, is shown them.
var own = lanCall("own http /automation/macros");
expectEqual(holding(own), ["macro-secret-key", "macro-secret-pw", "macro-url-key"],
            "this user's own program reads its macros whole");

// What the LAN has written.
function lan(query) { return lanCall("FUNCTION " + query); }
["x.vmix", "x.kavr", "x.kavrz"].forEach(function (name) {
    expectEqual(lan("SavePreset Value=" + R + "/" + name), "FUNCTION OK Completed", "the LAN saves " + name);
});
expectEqual(lan("VmixExportSettings Value=" + R + "/x.config"), "FUNCTION OK Completed", "the LAN exports the settings");
expectEqual(lan("RundownExportCSV Value=" + R + "/x.csv"), "FUNCTION OK Completed", "the LAN exports the rundown");
["x.vmix", "x.kavr", "x.kavrz", "x.config", "x.csv"].forEach(function (name) {
    waitFor(function () { return kvn.fileExists(R + "/" + name); }, name + " written");
});
// The sealed ones open here: the show keeps its actions whole.
expectEqual(kvn.exec("OpenPreset", "", R + "/x.kavr"), "", "the operator opens the LAN's .kavr");
waitFor(function () { return show().inputs.length === 1; }, "its input");
expectEqual(input("cam").triggers[0].value, "0,trigger-secret-key", "the trigger's Value back from its seal");
// The rundown's CSV keeps the step, its Value left out.
var csv = kvn.readFile(R + "/x.csv");
expectTrue(/StreamingSetKey\|\|\|0/.test(csv), "the rundown's step without its Value: " + csv);
"no stored action's secret shown or written for the LAN";
