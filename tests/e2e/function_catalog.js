// The function catalogue as the program lists it, from the registrations
// the dispatcher runs: the built-in table's names first, in its order and
// under its categories; each function with its category, help and the
// parameters its step reads, the modules' as the engine's and the
// stand-ins'; hidden ones unlisted; and every listed name reaching a step:
// only the names nothing handles yet answer "Function not found", as an
// unknown name does.

var catalogue = JSON.parse(kvn.functions());
var byName = {};
catalogue.forEach(function (f) { byName[f.name] = f; });

// The table and the registrations never disagree: each table name is
// registered under the table's category, in the table's place.
var table = JSON.parse(kvn.hook("functionTable"));
var place = 0;
table.forEach(function (group) {
    group.names.forEach(function (name) {
        var f = catalogue[place++];
        expectEqual(f && f.name, name, "catalogue entry " + (place - 1));
        expectEqual(f.category, group.category, name + "'s category");
    });
});
expectEqual(place, 913, "the built-in table's names");
expectEqual(catalogue.length > 913, true, "the modules' own names follow the table's");

var known = [
    // The engine's own.
    ["Cut", "Transition", "Cut the Preview Input (or the specified Input) to the Output.", ["Input", "Mix"]],
    ["Fade", "Transition", "Fade the Preview Input (or the specified Input) to the Output. Duration in milliseconds.",
     ["Input", "Duration", "Mix"]],
    ["SetVolume", "Audio", "Set Input volume 0-100 (Value). Prefix with + or - for relative change.",
     ["Input", "Value"]],
    ["OverlayInput1In", "Overlay", "Transition the Input into Overlay 1.", ["Input"]],
    ["SetLayer10ZoomY", "Input", "", ["Input", "Value"]],
    ["SetText", "Title", "Set text of a Title field. Input, SelectedName (field) and Value required.",
     ["Input", "Value", "SelectedName", "SelectedIndex"]],
    ["FadeToBlack", "Transition", "Toggle Fade To Black on the Output.", []],
    // The modules', each registered by its module.
    ["StartRecording", "Output", "", []],
    ["StartStopRecording", "Output", "Start or stop recording.", []],
    ["SetOutput5", "Output", "Source of Output 5. Value = Output, Preview, MultiView, Input \u2026",
     ["Input", "Value"]],
    ["StartStreaming", "Output", "", ["Value"]],
    ["OpenPreset", "Preset", "", ["Value"]],
    ["DataSourceNextRow", "DataSources", "", ["Value"]],
    ["BrowserReload", "Browser", "", ["Input"]],
    ["BrowserNavigate", "Browser", "", ["Input", "Value"]],
    ["InputPreviewShow", "Input", "", ["Input"]],
    ["TransitionPanelShowHide", "General",
     "Show or hide the transition panel (Quick Play, Cut, T-Bar \u2026): Preview and Output take its room.", []],
    ["ClockStart", "Generators", "Start a Clock input (Countdown / Stopwatch).", ["Input"]],
    ["StopAudioRecording", "Audio", "Stop the Audio Recorder.", []],
    ["ReplayPlay", "Replay", "Play.", ["Channel"]],
    ["ReplayMarkInOut", "Replay", "Add an event of the last Value seconds (5).", ["Value", "Channel"]],
    ["ReplayPlayLastEventToOutput", "Replay", "Play the last event. Cut the output to the replay.", ["Channel"]],
    ["KeyPress", "General", "", ["Value"]],
    ["ReplaySetSelectedEventFly", "Replay",
     "Give the selected events the fly-through preset Value; None (or nothing) takes the fly-through away.",
     ["Value", "Channel"]],
    // The stand-ins of modules this program does not have yet.
    ["PTZMoveLeft", "PTZ", "", ["Input", "Value"]],
    ["ScriptStart", "Scripting", "", ["Value"]],
    // ... and one a module took over: its step and parameters, the table's place.
    ["ZoomJoinMeeting", "Input", "", ["Input", "Value"]],
];
known.forEach(function (k) {
    var f = byName[k[0]];
    if (!f)
        throw new Error(k[0] + " is not listed");
    expectEqual(f.category, k[1], k[0] + "'s category");
    expectEqual(f.description, k[2], k[0] + "'s help");
    expectEqual(JSON.stringify(f.params), JSON.stringify(k[3]), k[0] + "'s parameters");
});
// Every Replay name of the table is listed with its help; those the replay
// module performs take Channel (and Value where they read one).
var replayNames = [];
table.forEach(function (group) { if (group.category === "Replay") replayNames = replayNames.concat(group.names); });
expectEqual(replayNames.length > 200, true, "the table's Replay names: " + replayNames.length);
var helpless = replayNames.filter(function (name) { return !byName[name] || !byName[name].description; });
expectEqual(helpless, [], "Replay names listed without help");
["ReplayCCamera16", "ReplaySelectEvents20", "ReplayToggleSelectedEventCamera16", "ReplayShowHide", "ReplaySetSpeed",
 "ReplayMoveSelectedEvent", "ReplaySwapChannels", "ReplayPlayEventsByIDToOutput"].forEach(function (name) {
    expectEqual(byName[name].params.indexOf("Channel") >= 0, true, name + " takes Channel");
});
expectEqual(byName.ReplayShowHide.description, "Show or hide the Instant Replay panel.", "ReplayShowHide's help");
expectEqual(byName.ReplaySetSpeed.params, ["Value", "Channel"], "ReplaySetSpeed's parameters");

["__TitleSet", "__BrowserTest", "__QRRender", "BrowserScript"].forEach(function (hidden) {
    expectEqual(byName[hidden], undefined, hidden + " listed");
});

// What the stand-ins answer, and a module's function that took one's place.
var standIns = [
    ["ReplayMarkFly", "No Instant Replay input"],
    ["ReplayImportClip", "No Instant Replay input"],
    ["ReplayPlay", "No Instant Replay input"],
    ["ScriptStart", "Script not found: "],
    ["StopVirtualCamera", ""],  // the vcam module's: no camera runs
    ["ZoomJoinMeeting", "No Zoom input"],
    ["NDISelectSourceByName", "NDISelectSourceByName needs an NDI input (Input parameter or the Preview input)"],
    ["SendKeys", ""],
    ["VideoDelayStartRecording", "Video Delay input not found"],
    ["SwapLayerAnimated", "Value must be two layer numbers, e.g. 1,2"],
];
standIns.forEach(function (s) { expectEqual(kvn.exec(s[0]), s[1], s[0]); });

// An input to act on, so that most functions get past looking for one.
kvn.addInput("Colour", '{"colour":"#204060"}');
var pending = [];
catalogue.forEach(function (f) {
    var answer = kvn.exec(f.name, "1");
    var notFound = answer === "Function not found: " + f.name;
    expectEqual(notFound, pending.indexOf(f.name) >= 0, f.name + " answered " + JSON.stringify(answer) + "; not found");
});
expectEqual(kvn.exec("NoSuchFunction"), "Function not found: NoSuchFunction", "an unknown name");
"function catalogue ok";
