// The second start of stored_caller.js (stored_caller.check.sh): on the same
// settings, with the show it saved opened in the window, the actions the
// LAN stored still run as the LAN's (their marks written, nothing outside),
// the window's macro writes where it says again, and no output started.
lanCalls = Number(kvn.readFile("lan-calls.txt"));
var work = kvn.readFile("work-folder.txt");
var R = work + "/recordings", E = work + "/elsewhere", B = work + "/home/bin";
function tcp(line) { expectEqual(lanCall("FUNCTION " + line), "FUNCTION OK Completed", line); }
function mark(tag) { waitFor(function () { return kvn.fileExists(R + "/" + tag + ".kavr"); }, tag + "'s mark", 30000); }
function outside(tag) { return [E + "/" + tag + ".kavr", E + "/" + tag + ".csv", B + "/" + tag + ".csv"]; }
function nothingOutside(files, what) {
    files.forEach(function (file) { expectTrue(!kvn.fileExists(file), what + " wrote " + file); });
}
var options = JSON.parse(kvn.settings()).options;
expectEqual([options.startFullscreen, options.startExternal, options.startSrt], [false, false, false],
            "no output set to start");
expectEqual(kvn.exec("OpenPreset", "", work + "/saved.kavr"), "", "the saved show opened in the window");
expectEqual(input("lan").triggers[0].storedBy, {peer: "10.77.0.2", way: "TCP"}, "the trigger still the LAN's");

tcp("MacroPlay Value=m3");
mark("m3");
nothingOutside(outside("m3"), "the LAN's macro");
tcp("KeyPress Value=F9");
tcp("KeyPress Value=F8");
mark("f8");
nothingOutside([E + "/f9.kavr"], "the LAN's shortcut");
tcp("CutDirect Input=Cam");  // the saved show has Lan on air
tcp("CutDirect Input=Lan");
mark("trigger");
nothingOutside([E + "/trigger.kavr"], "the LAN's trigger");
kvn.hook("showctl.schedulerClock", String(Date.UTC(2000, 0, 2, 2, 59, 59)));
kvn.hook("showctl.schedulerClock", "+2000");
mark("event");
nothingOutside([E + "/event.kavr"], "the LAN's event");
tcp("ScriptStart Value=LanScript");
mark("script");
nothingOutside(outside("script"), "the LAN's script");
tcp("MacroPlay Value=mw");
mark("window");
outside("window").forEach(function (file) { expectTrue(kvn.fileExists(file), "the window's macro wrote " + file); });
"restart ok";
