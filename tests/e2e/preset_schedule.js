// A preset made elsewhere runs nothing by the clock, by its triggers or by
// its own shortcuts until it is allowed. Its Scheduler has a daily
// SetInputName at 12:00:00 and another at 12:02:00, its input "Cam B" a
// trigger that renames "Cam A" when Cam B goes on air, and a shortcut of its
// own renames "Cam C" on F7. The Scheduler's clock is held (the test hook
// showctl.schedulerClock) at 11:59:00 and moved on by minutes: 12:00 passes
// with the event held (the Scheduler logs it so), Cam B's cut runs no
// trigger and F7 renames nothing; after AllowPresetProcesses from here the
// 12:02 event, the trigger and the shortcut run, and the held one never runs
// late.
var work = kvn.readFile("work-folder.txt");
var start = new Date(2026, 5, 1, 11, 59, 0).getTime();
expectEqual(kvn.hook("showctl.schedulerClock", String(start)), String(start), "the clock held at 11:59:00");
var preset = {format: "Kavren-preset", version: "1.0.39", state: {
    inputs: [{key: "a", type: "Colour", title: "Cam A", source: {colour: "#FF0000"}},
             {key: "b", type: "Colour", title: "Cam B", source: {colour: "#0000FF"},
              triggers: [{trigger: "OnTransitionIn", function: "SetInputName", input: "a", value: "Triggered"}]},
             {key: "c", type: "Colour", title: "Cam C", source: {colour: "#00FF00"}}],
    ext: {scheduler: {enabled: true, events: [
        {id: "noon", time: "12:00:00", repeat: "Daily", function: "SetInputName", input: "a", value: "Scheduled"},
        {id: "later", time: "12:02:00", repeat: "Daily", function: "SetInputName", input: "b", value: "Later"}]},
         localShortcuts: [{id: "own", key: "F7", fn: "SetInputName", input: "c", value: "Shortcut", local: true}]}}};
expectTrue(kvn.writeFile("elsewhere.kavr", JSON.stringify(preset)), "the preset");
expectEqual(kvn.exec("OpenPreset", "", work + "/elsewhere.kavr"), "", "the preset opened");
expectEqual(show().presetName, "elsewhere", "open");
function title(key) { return input(key).title; }
function log() { return kvn.readFile("data/logs/kavren.log"); }

// 12:00 passes: held, and logged as held.
kvn.hook("showctl.schedulerClock", "+61000");
waitFor(function () { return /= Scheduled (ran|held)/.test(log()); }, "the Scheduler at 12:00", 10000);
expectEqual(title("a"), "Cam A", "the 12:00 event did not rename Cam A");
expectTrue(/= Scheduled held: the preset was not saved on this computer by this user \(command palette: AllowPresetProcesses\)/.test(log()),
           "logged as held, in the open's words");
expectEqual(kvn.exec("CutDirect", "b"), "", "Cam B on air");
waitFor(function () { return show().active === "b"; }, "Cam B on air", 5000);
expectEqual(kvn.exec("CutDirect", "a"), "", "Cam A on air");
waitFor(function () { return show().active === "a"; }, "Cam A on air", 5000);
expectTrue(JSON.parse(kvn.settings()).shortcuts.some(function (s) { return s.key === "F7" && s.local; }),
           "the preset's own shortcut in place");
expectEqual(kvn.exec("KeyPress", "", "F7"), "", "F7");

// Allowed here: the next event runs at its time, the trigger on the next cut.
expectEqual(kvn.exec("AllowPresetProcesses"), "", "allowed from this computer");
kvn.hook("showctl.schedulerClock", "+120000");
waitFor(function () { return title("b") === "Later"; }, "the 12:02 event ran", 10000);
expectEqual(kvn.exec("CutDirect", "b"), "", "Cam B on air again");
waitFor(function () { return title("a") === "Triggered"; }, "the trigger ran", 10000);
expectEqual(title("c"), "Cam C", "F7 renamed nothing while held");
expectEqual(kvn.exec("KeyPress", "", "F7"), "", "F7 again");
waitFor(function () { return title("c") === "Shortcut"; }, "the shortcut ran", 10000);
var runs = log().split("\n").filter(function (l) { return l.indexOf("Scheduler: ") >= 0; });
kvn.log("scheduler runs: " + JSON.stringify(runs));
expectTrue(runs.some(function (l) { return /= Later ran/.test(l); }), "the 12:02 event ran by the clock");
expectTrue(!runs.some(function (l) { return /= Scheduled ran/.test(l); }), "the held one never ran late");
"preset schedule ok";
