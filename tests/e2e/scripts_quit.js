// Quitting while three scripts call into the GUI thread without end: their
// pending calls are given up, their threads end, and the program exits with
// code 0 soon after (scripts_quit.check.sh times the quit).
kvn.updateSettings(JSON.stringify({
    scripts: ["One", "Two", "Three"].map(function (name) {
        return {id: name, name: name, code: "var n = 0;\nwhile (true) { API.XML(); n++; }", local: false};
    })
}));
["One", "Two", "Three"].forEach(function (name) { expectEqual(kvn.exec("ScriptStart", "", name), "", name); });
waitFor(function () { return kvn.hook("scriptRunning").split("\n").length === 3; }, "three scripts run");
kvn.sleep(300);
expectEqual(kvn.hook("scriptLog"), "", "no script failed");
kvn.saveOutput("quit-now.png");
kvn.requestQuit("quit");
"scripts quit ok";
