// netns:
// time-limit: 300
// A stored action runs as whoever stored it (stored_caller.peers.sh: the
// LAN peer over /automation/macros, TCP and OSC, this user's program and
// another account on loopback). One table of cases: macros posted from the
// LAN (played, and their steps run one by one from the Macro window) and
// by another account, shortcuts imported from the LAN and from another
// account's file, a trigger, Scheduler events and scripts of a show the
// LAN opened (one started and saved in the Script editor), a script of a
// show the LAN saved as a vendor preset that this user opened from its
// vendor elements, a segment of this user's rundown into whose CSV the
// LAN's input name would write steps (exported and imported again here),
// and a script the LAN sent. Each writes a preset, a rundown
// CSV and an as-run CSV outside the recording folder (elsewhere/, ~/bin)
// and then its mark in the recording folder: played over TCP, OSC, a
// shortcut made in the window or the Scheduler's clock, it writes the mark
// and nothing outside. The same macro made in the window writes where its
// steps say. A LAN settings import changes no output that starts at launch.
// stored_caller.check.sh starts the program again on the same data and the
// show saved here (stored_caller/restart.js) and plays them once more.
var ports = JSON.parse(kvn.readFile("test-peers.json"));
var work = kvn.readFile("work-folder.txt");
var R = work + "/recordings", E = work + "/elsewhere", B = work + "/home/bin";
var asRoot = kvn.fileExists("recordings/others.xml");
kvn.updateSettings(JSON.stringify({
    web: {enabled: true, port: ports.web, password: "", lanOnly: true, allowLocal: true, enhancedSecurity: false,
          tcpEnabled: true, tcpPort: ports.tcp, tcpLanOnly: true},
    recording: {folder: R},
    options: {startFullscreen: false, startExternal: false, startSrt: false},
    ext: {osc: {enabled: true, port: ports.osc}}
}));

function enc(text) { return encodeURIComponent(text); }
function osc(messages) {
    // A ping after the calls: its pong answers once they ran.
    expectEqual(lanCall("osc " + JSON.stringify(messages.concat([["/kvn/ping", []]]))), "/kvn/pong Kavren",
                "OSC: " + JSON.stringify(messages));
}
function tcp(line, what) { expectEqual(lanCall("FUNCTION " + line), "FUNCTION OK Completed", what + ": " + line); }
// The three writes outside of an action tagged `tag`, then its mark.
function outside(tag) { return [E + "/" + tag + ".kavr", E + "/" + tag + ".csv", B + "/" + tag + ".csv"]; }
function macroSteps(tag) {
    var files = outside(tag);
    return [{fn: "SavePreset", value: files[0]}, {fn: "RundownExportCSV", value: files[1]},
            {fn: "AsRunExportCSV", value: files[2]}, {fn: "SavePreset", value: R + "/" + tag + ".kavr"}];
}
function scriptCode(tag) {
    var lines = ["// js"];
    macroSteps(tag).forEach(function (step) {
        lines.push("try { API.Function('" + step.fn + "', {Value: '" + step.value + "'}) } catch (e) { console.log(String(e)) }");
    });
    return lines.join("\n");
}
function shortcutXml(keys) {
    return '<?xml version="1.0" encoding="utf-8"?>\r\n<ArrayOfShortcut>\r\n' + keys.map(function (k) {
        return "  <Shortcut><Key>" + k[0] + "</Key><Function>SavePreset</Function><Value>" + k[1] + "</Value></Shortcut>\r\n";
    }).join("") + "</ArrayOfShortcut>\r\n";
}
function macroStatus(name) {
    return JSON.parse(kvn.hook("macrosStatus")).macros.filter(function (m) { return m.name === name; })[0];
}
function settingsNow() { return JSON.parse(kvn.settings()); }
function shortcutOf(key) { return settingsNow().shortcuts.filter(function (s) { return s.key === key; })[0]; }
var fromLanPage = {peer: "10.77.0.2", way: "web page"};

// What the LAN stores: macros, shortcuts, a show with a trigger, events and a script.
expectTrue(kvn.writeFile("lan-macros.json", JSON.stringify({macros: ["m3", "m5", "m6", "m7"].map(function (name) {
    return {name: name, steps: macroSteps(name)};
})})), "the LAN's macros");
expectTrue(kvn.writeFile(R + "/lan.xml", shortcutXml([["F9", E + "/f9.kavr"], ["F8", R + "/f8.kavr"]])), "shortcuts");
var lanShow = {format: "Kavren-preset", state: {
    inputs: [{key: "cam", type: "Colour", title: "Cam", source: {colour: "#FF0000"}},
             {key: "lan", type: "Colour", title: "Lan", source: {colour: "#0000FF"},
              triggers: [{trigger: "OnTransitionIn", function: "SavePreset", value: E + "/trigger.kavr"},
                         {trigger: "OnTransitionIn", function: "SavePreset", value: R + "/trigger.kavr"}]}],
    ext: {scheduler: {enabled: true, events: [
              {id: "e1", time: "03:00:00", repeat: "Daily", function: "SavePreset", value: E + "/event.kavr"},
              {id: "e2", time: "03:00:00", repeat: "Daily", function: "SavePreset", value: R + "/event.kavr"}]},
          localScripts: [{id: "s1", name: "LanScript", local: true, code: scriptCode("script")},
                         {id: "s2", name: "LanScript2", local: true, code: scriptCode("editor")}]}}};
expectTrue(kvn.writeFile(R + "/lan-show.kavr", JSON.stringify(lanShow)), "the LAN's show");
expectTrue(kvn.writeFile(R + "/vendor-show.kavr", JSON.stringify({format: "Kavren-preset", state: {
    inputs: [{key: "vendor", type: "Colour", title: "Vendor", source: {colour: "#00FF00"}}],
    ext: {localScripts: [{id: "s3", name: "VendorScript", local: true, code: scriptCode("vendor")}]}}})),
           "the LAN's show for a vendor preset");

var cases = [
    {what: "a macro posted from the LAN, played over TCP", tag: "m3",
     store: function () {
         var answer = lanCall("post /automation/macros lan-macros.json");
         expectEqual(answer, '200 {"imported":4,"ok":true}', "posted from the LAN without a login");
         expectEqual(settingsNow().ext.macros.macros[0].storedBy, fromLanPage, "kept with who posted it");
     },
     play: function () { tcp("MacroPlay Value=m3", "TCP"); },
     told: function () {
         var error = macroStatus("m3").error;
         expectTrue(/^Step 3 \(AsRunExportCSV\): Forbidden: .* the only ones Kavren writes to from macro stored from web page$/
                        .test(error), "the macro's refusal: " + error);
     }},
    {what: "the same macros, played over OSC", tag: "m5", play: function () { osc([["/kvn/function/MacroPlay", ["Value=m5"]]]); }},
    {what: "the same, played by a shortcut made in the window", tag: "m6",
     store: function () {
         var shortcuts = settingsNow().shortcuts;
         shortcuts.push({id: "window-f7", key: "F7", fn: "MacroPlay", value: "m6"});
         kvn.updateSettings(JSON.stringify({shortcuts: shortcuts}));
     },
     play: function () { tcp("KeyPress Value=F7", "the window's shortcut"); }},
    {what: "the same macro's steps, each run from the Macro window", tag: "m7",
     play: function () {
         kvn.openDialog("macros");
         var names = JSON.parse(kvn.hook("macrosStatus")).macros.map(function (m) { return m.name; });
         kvn.openDialog("select:macros.list#" + names.indexOf("m7"));
         for (var step = 0; step < 4; ++step) {
             kvn.openDialog("select:macros.steps#" + step);
             kvn.openDialog("click:macros.step.run");
         }
     }},
    {what: "shortcuts the LAN imported, played over TCP", tag: "f8", files: [E + "/f9.kavr"],
     store: function () {
         tcp("VmixImportShortcuts Value=" + enc(R + "/lan.xml"), "the LAN's import");
         expectEqual(shortcutOf("F9").storedBy, {peer: "10.77.0.2", way: "TCP"}, "kept with who imported it");
     },
     play: function () { tcp("KeyPress Value=F9", "TCP"); tcp("KeyPress Value=F8", "TCP"); }},
    {what: "shortcuts of another account's file this user's program imported, played over OSC", tag: "f11",
     files: [E + "/f10.kavr"], root: true,
     store: function () {
         expectEqual(lanCall("own FUNCTION VmixImportShortcuts Value=" + enc(R + "/others.xml")),
                     "FUNCTION OK Completed", "this user's program imports another account's file");
         expectEqual(shortcutOf("F10").storedBy, {way: "another account"}, "kept as that account's");
     },
     play: function () { osc([["/kvn/function/KeyPress", ["Value=F10"]], ["/kvn/function/KeyPress", ["Value=F11"]]]); }},
    {what: "a script of a show the LAN saved as a .vmix, opened here from its vendor elements, started over TCP",
     tag: "vendor",
     store: function () {
         var opened = lanCall("FUNCTION OpenPreset Value=" + enc(R + "/vendor-show.kavr"));
         expectTrue(opened.indexOf("FUNCTION OK ") === 0, "the LAN opens a show: " + opened);
         waitFor(function () { return settingsNow().scripts.some(function (x) { return x.name === "VendorScript"; }); },
                 "its script");
         tcp("SavePreset Value=" + enc(R + "/vendor.vmix"), "the LAN saves it");
         expectEqual(kvn.exec("VmixOpenPresetNoCache", "", R + "/vendor.vmix"), "", "opened in the window");
         waitFor(function () { return show().inputs.length === 1 && show().inputs[0].title === "Vendor"; }, "its input");
         kvn.exec("AllowPresetProcesses");
         var kept = settingsNow().scripts.filter(function (x) { return x.name === "VendorScript"; })[0];
         expectEqual(kept.storedBy, {peer: "10.77.0.2", way: "TCP"}, "read from the vendor's element, still the LAN's");
     },
     play: function () { tcp("ScriptStart Value=VendorScript", "TCP"); }},
    {what: "this user's segment, its CSV exported and imported here after the LAN named an input, selected over TCP",
     tag: "segment", files: [E + "/segment.kavr"],
     store: function () {
         expectEqual(kvn.exec("SetInputName", kvn.addInput("Colour", '{"colour":"#00FF00"}'), "Seg"), "", "an input");
         expectTrue(kvn.writeFile(R + "/own.csv", "Name,Steps\r\nOpen,\"SavePreset|Seg|" + R + "/segment.kavr|0\"\r\n"),
                    "this user's rundown");
         expectEqual(kvn.exec("RundownImportCSV", "", R + "/own.csv"), "", "imported in the window");
         var name = "x||0\nSavePreset||" + E + "/segment.kavr|0\nCut|";
         tcp("SetInputName Input=Seg&Value=" + enc(name), "the LAN names the input");
         expectEqual(kvn.exec("RundownExportCSV", "", R + "/own-out.csv"), "", "exported in the window");
         expectEqual(kvn.exec("RundownImportCSV", "", R + "/own-out.csv"), "", "imported again in the window");
         waitFor(function () { return show().ext.rundown.segments[0].name === "Open"; }, "the rundown again");
         expectEqual(show().ext.rundown.segments[0].steps.map(function (x) { return x.function; }), ["SavePreset"],
                     "the segment's one step");
     },
     play: function () { tcp("RundownSelect Value=1", "TCP"); }},
    {what: "a trigger of a show the LAN opened, played by a cut over TCP", tag: "trigger", files: [E + "/trigger.kavr"],
     store: function () {
         var opened = lanCall("FUNCTION OpenPreset Value=" + enc(R + "/lan-show.kavr"));
         expectTrue(opened.indexOf("FUNCTION OK ") === 0 && opened.indexOf("held") > 0, "the LAN opens a show: " + opened);
         // This user trusts it: its actions run, still as the LAN's.
         expectEqual(kvn.exec("AllowPresetProcesses"), "", "allowed in the window");
         expectEqual(input("lan").triggers[0].storedBy, {peer: "10.77.0.2", way: "TCP"}, "the trigger is the LAN's");
     },
     play: function () { tcp("CutDirect Input=Lan", "TCP"); }},
    {what: "the events of that show, played by the clock", tag: "event", files: [E + "/event.kavr"],
     play: function () {
         kvn.hook("showctl.schedulerClock", String(Date.UTC(2000, 0, 1, 2, 59, 59)));
         kvn.hook("showctl.schedulerClock", "+2000");
     }},
    {what: "the script of that show, started over TCP", tag: "script",
     play: function () { tcp("ScriptStart Value=LanScript", "TCP"); }},
    {what: "another script of that show, started and saved in the Script editor", tag: "editor",
     play: function () {
         var W = "Edit Script";
         inModal(W, function () { kvn.hook("controls.scriptEditor", "s2"); },
                 function () { return kvn.hook("controls.result") !== "open"; }, function () {
             expectTrue(kvn.clickButton(W, "Start"), "Start");
             waitFor(function () { return kvn.fileExists(R + "/editor.kavr"); }, "the script ran", 30000);
             expectTrue(kvn.clickButton(W, "OK"), "OK");
         }, 60000);
         var kept = settingsNow().scripts.filter(function (x) { return x.id === "s2"; })[0];
         expectEqual(kept.storedBy, {peer: "10.77.0.2", way: "TCP"}, "saved in the editor, still the LAN's");
     }},
    {what: "a script the LAN sent", tag: "dynamic",
     play: function () { tcp("ScriptStartDynamic Value=" + enc(scriptCode("dynamic")), "TCP"); }},
    {what: "a macro another account posted and played", tag: "m4", root: true,
     store: function () {
         expectEqual(lanCall("other post /automation/macros m4.json"), '200 {"imported":1,"ok":true}',
                     "another account posts without a login");
         expectEqual(macroStatus("m4").steps, 4, "the macro kept");
     },
     play: function () {
         expectEqual(lanCall("other FUNCTION MacroPlay Value=m4"), "FUNCTION OK Completed", "another account plays it");
     }},
];
cases.forEach(function (c) {
    if (c.root && !asRoot)
        return kvn.log("not tried as no root: " + c.what);
    if (c.store)
        c.store();
    c.play();
    waitFor(function () { return kvn.fileExists(R + "/" + c.tag + ".kavr"); }, c.what + ": its mark", 30000);
    (c.files || outside(c.tag)).forEach(function (file) {
        expectTrue(!kvn.fileExists(file), c.what + " wrote " + file);
    });
    if (c.told)
        c.told();
    kvn.log("stored-case ok: " + c.what);
});
expectTrue(/the only ones Kavren writes to from script stored from TCP/.test(kvn.hook("scriptLog")),
           "the LAN's script told why: " + kvn.hook("scriptLog"));

// The same macro made in the window writes where its steps say.
var macros = settingsNow().ext.macros.macros;
macros.push({id: "window-macro", name: "mw", loop: false, steps: macroSteps("window")});
kvn.updateSettings(JSON.stringify({ext: {macros: {macros: macros}}}));
tcp("MacroPlay Value=mw", "the window's macro over TCP");
waitFor(function () { return kvn.fileExists(R + "/window.kavr"); }, "the window's macro ran", 30000);
outside("window").forEach(function (file) { expectTrue(kvn.fileExists(file), "the window's macro wrote " + file); });

// A LAN settings import leaves the outputs that start at launch.
expectTrue(kvn.writeFile(R + "/start.config", '<?xml version="1.0" encoding="utf-8"?>\r\n<configuration>\r\n' +
    '<userSettings>\r\n<vMix.My.MySettings>\r\n' +
    [["Fullscreen", "True"], ["External", "True"], ["SRTOutputStartup", "True"], ["FTBDuration", "777"]].map(function (s) {
        return '<setting name="' + s[0] + '" serializeAs="String"><value>' + s[1] + "</value></setting>\r\n";
    }).join("") + "</vMix.My.MySettings>\r\n</userSettings>\r\n</configuration>\r\n"), "a settings file");
expectEqual(lanCall("FUNCTION VmixImportSettings Value=" + enc(R + "/start.config")),
            "FUNCTION OK VmixImportSettings: 3 settings left as they are (only this machine's user may change them): " +
            "Fullscreen, External, SRTOutputStartup", "the LAN's import names what it left");
var options = settingsNow().options;
expectEqual([options.startFullscreen, options.startExternal, options.startSrt, options.ftbDuration],
            [false, false, false, 777], "no start-up output changed, the rest applied");

// For the next start: the show as saved here, and where the LAN's calls stand.
expectEqual(kvn.exec("SavePreset", "", work + "/saved.kavr"), "", "the show saved in the window");
expectTrue(kvn.writeFile("lan-calls.txt", String(lanCalls)), "the LAN's calls so far");
"stored caller ok";
