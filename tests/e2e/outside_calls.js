// netns:
// Every way in from outside obeys the same rules, judged from the run's
// network namespace (outside_calls.peers.sh): OSC from a LAN address gets
// "/kvn/error" for ScriptStartDynamic under enhanced security and for the
// sixteen-byte "/kvn/function/*", with the XML state unchanged; OSC from an
// address outside every LAN gets nothing and runs nothing; a macro step and
// a scheduler event calling ScriptStartDynamic are refused with the web
// API's own text; AllowPresetProcesses and the hidden measurements that
// read or write picture files are this computer's alone; an asset's
// name in front of ".." waives no login.
var ports = JSON.parse(kvn.readFile("test-peers.json"));
while (show().inputs.length > 0)
    kvn.exec("RemoveInput", show().inputs[0].key);
var studio = kvn.addInput("Colour", '{"colour":"#FF0000"}');
kvn.patchInput(studio, '{"title":"Studio"}');
kvn.addInput("Colour", '{"colour":"#0000FF"}');
var dynamic = "API.Function('SetInputName', {Input: '1', Value: 'dynamic'})";
kvn.updateSettings(JSON.stringify({
    web: {enabled: true, port: ports.web, password: ports.password, lanOnly: true, enhancedSecurity: true},
    ext: {osc: {enabled: true, port: ports.osc},
          macros: {macros: [{id: "m1", name: "Dynamic", loop: false,
                             steps: [{delay: 0, fn: "ScriptStartDynamic", input: "", value: dynamic, params: {}}]}]}}
}));
kvn.updateState(JSON.stringify({ext: {scheduler: {enabled: false, events: [
    {id: "e1", enabled: true, time: "03:00:00", repeat: "Once", date: "2000-01-01",
     function: "ScriptStartDynamic", value: dynamic, note: "dynamic"}]}}}));

var refused = "Function not available with enhanced security enabled";
expectEqual(kvn.exec("MacroPlay", "", "Dynamic"), "", "the macro plays");
waitFor(function () {
    var m = JSON.parse(kvn.hook("macrosStatus")).macros[0];
    return m && m.executed === 1 && !m.running;
}, "the macro's one step", 20000);
expectEqual(JSON.parse(kvn.hook("macrosStatus")).macros[0].error, "Step 1 (ScriptStartDynamic): " + refused,
            "the macro step refused with the web API's text");
expectEqual(kvn.exec("SchedulerRunEvent", "", "1"), "", "the scheduler runs its event by hand");
function refusedLines() {
    return kvn.readFile("data/logs/kavren.log").split("\n").filter(function (line) {
        return line.indexOf('function "ScriptStartDynamic" failed: ' + refused) >= 0;
    }).length;
}
waitFor(function () { return refusedLines() >= 2; }, "the macro's and the scheduler's refusals in the log", 20000);

waitFor(function () { return kvn.fileExists("client.json"); }, "the outside controller's findings", 90000);
var found = JSON.parse(kvn.readFile("client.json"));
kvn.log("client: " + JSON.stringify({pong: found.pong, dynamic: found.dynamic, wildcard: found.wildcard,
                                     outsideHeard: found.outsideHeard, httpDynamic: found.httpDynamic,
                                     httpAllow: found.httpAllow, paths: found.paths, exception: found.exception}));
expectEqual(found.exception, undefined, "the controller ran through");
expectEqual(JSON.stringify(found.pong), JSON.stringify(["/kvn/pong", ["Kavren"]]), "a LAN sender is answered");
expectEqual(JSON.stringify(found.outsideHeard), "[]", "a sender outside the LAN gets nothing");
expectTrue(found.lanPongAfter !== null, "the LAN ping after the outside sender's datagrams");
expectEqual(JSON.stringify(found.dynamic),
            JSON.stringify(["/kvn/error", ["/kvn/function/ScriptStartDynamic", refused]]), "ScriptStartDynamic");
expectEqual(JSON.stringify(found.wildcard),
            JSON.stringify(["/kvn/error", ["/kvn/function/*",
                                           "A pattern reaches only /kvn/ping and /kvn/state: send each other address itself"]]),
            "the sixteen-byte /kvn/function/*");
expectTrue(found.before.indexOf("<vmix>") === 0, "the XML state before");
expectEqual(found.after, found.before, "the XML state after: nothing changed");
expectEqual(JSON.stringify(found.httpDynamic), JSON.stringify([500, refused]), "the web API's own refusal");
expectEqual(found.httpAllow[0], 500, "AllowPresetProcesses over the web API");
expectEqual(found.httpAllow[1],
            "AllowPresetProcesses runs only from Kavren's own window on this computer, not from HTTP", "its text");
["__ScoreOCRReadFile", "__PresenterShift", "__TitleRender"].forEach(function (name, i) {
    expectEqual(JSON.stringify(found.httpFiles[i]),
                JSON.stringify([500, name + " runs only from Kavren's own window on this computer, not from HTTP"]),
                name + " over the web API");
});
var waivers = {"/kavren.js/../index.html": 401, "/x.png/../rundown.html": 401, "/kavren.js": 200, "/index.html": 401};
Object.keys(waivers).forEach(function (path) { expectEqual(found.paths[path], waivers[path], "the login of " + path); });
expectEqual(input(studio).title, "Studio", "no name changed");
expectEqual(show().inputs.length, 2, "no input added");
"outside calls ok";
