// The Replay functions on a recording: a looping test pattern recorded by a
// Replay input (autoTransition on) beside a Colour input on programme.
// "ReplayMarkInOut" 3 adds an event of 3 s ending at the live edge;
// "ReplayPlayLastEventToOutput" cuts to the Replay input and, after the
// event, back to the Colour input, where "OnReplayEventsCompleted" runs the
// trigger the call recorder sees; speeds are clamped; events move between
// lists; channels swap; and without a Replay input every replay name fails.
function recorders() { return JSON.parse(kvn.hook("replay.recorders")); }
function replayOf(key) { return input(key).source.replay; }

expectEqual(kvn.exec("ReplayMarkIn"), "No Instant Replay input", "no Replay input yet");
expectEqual(kvn.exec("ReplayNoSuchName"), "No Instant Replay input", "an unknown replay name");
expectEqual(kvn.exec("ReplayCutToOutput"), "No Instant Replay input", "before the input: any replay name");

kvn.updateSettings(JSON.stringify({display: {outputSize: "640x360", frameRate: "PAL 25p"}}));
var clip = kvn.addInput("Video", JSON.stringify({path: "pattern.mkv"}));
waitFor(function () { return input(clip).duration > 2000; }, "the clip opens", 15000);
kvn.exec("LoopOn", clip);
kvn.exec("Play", clip);
var colour = kvn.addInput("Colour", '{"colour":"#204060"}');
kvn.exec("Cut", colour);
waitFor(function () { return show().active === colour; }, "the colour on programme");
// The session folder as its folder field would choose it: only there may
// a Replay input record, outside the data and recording folders.
kvn.chooseFolder("session");
var replay = kvn.addInput("Replay", JSON.stringify({replay: {
    cameras: [clip, "Output"], recording: true, live: true, autoTransition: true, folder: "session",
    size: "320x180", inTransition: {effect: "Cut", duration: 0}, outTransition: {effect: "Cut", duration: 0}}}));
kvn.patchInput(replay, JSON.stringify({triggers: [{trigger: "OnReplayEventsCompleted", function: "ReplayQuadModeOn"}]}));
waitFor(function () { var c = recorders().cameras["0"]; return c && c.last - c.first > 3500; }, "4 s recorded", 20000);

expectEqual(kvn.exec("ReplayCutToOutput"), "Function not found: ReplayCutToOutput", "ToOutput only on event plays");
var edge = recorders().cameras["0"].last;
expectEqual(kvn.exec("ReplayMarkInOut", "", "3"), "", "mark 3 s");
var events = replayOf(replay).events;
expectEqual(events.length, 1, "one event");
var e = events[0];
expectTrue(Math.abs(e.outPoint - e.inPoint - 3000) < 1, "3 s long: " + (e.outPoint - e.inPoint));
// The engine knows the recording's edge as of its last tick, which on a
// busy machine may trail what the recorder itself reported a moment before;
// a frame's time is its tick's, up to a frame past the script's clock.
expectTrue(e.outPoint >= edge - 500 && e.outPoint <= Date.now() + 40,
           "it ends at the live edge: " + e.outPoint + " against " + edge + " and " + Date.now());

kvn.hook("calls.record");
expectEqual(kvn.exec("ReplayPlayLastEventToOutput"), "", "play the last event to the output");
waitFor(function () { return show().active === replay; }, "the Replay input on programme");
var started = Date.now();
waitFor(function () { return show().active === colour; }, "back to the colour after the event", 10000);
expectTrue(Date.now() - started > 2000, "the event played for its span");
waitFor(function () { return replayOf(replay).quad === true; }, "the completion trigger ran");
var calls = JSON.parse(kvn.hook("calls")).map(function (c) { return c.Function; });
expectTrue(calls.indexOf("ReplayQuadModeOn") >= 0, "the call recorder saw the trigger: " + JSON.stringify(calls));
expectEqual(calls.filter(function (f) { return f === "ReplayQuadModeOn"; }).length, 1, "it fired once");

expectEqual(kvn.exec("ReplaySetSpeed", "", "7"), "", "speed 7");
expectEqual(replayOf(replay).speed, 4, "speed clamped to 4");
["nan", "inf", "1e300"].forEach(function (v) {
    expectEqual(kvn.exec("ReplaySetSpeed", "", v), "Invalid value: " + v, "speed " + v + " refused");
    expectEqual(replayOf(replay).speed, 4, "speed " + v + " changed nothing");
});
expectEqual(kvn.exec("ReplaySetSpeed", "", "abc"), "", "speed abc");
expectEqual(replayOf(replay).speed, 1, "a Value without a number reads as the default");

kvn.exec("ReplaySelectLastEvent");
expectEqual(kvn.exec("ReplayMoveSelectedEvent", "", "4"), "", "move to list 4");
expectEqual(replayOf(replay).events[0].list, 4, "in list 4");
expectEqual(kvn.exec("ReplaySelectEvents5"), "", "show list 5");
expectEqual(replayOf(replay).selectedList, 4, "list 5 is list 4 counted from 0");

var before = replayOf(replay);
expectEqual(kvn.exec("ReplaySwapChannels"), "", "swap");
expectEqual([replayOf(replay).cameraA, replayOf(replay).cameraB], [before.cameraB, before.cameraA], "cameras swapped");

// "ReplayShowHide" opens the Instant Replay bottom panel, the second call closes it.
expectEqual(kvn.exec("ReplayShowHide"), "", "show the replay panel");
waitFor(function () { var ui = show().ui; return ui.replayVisible === true && ui.bottomTab === "Replay"; },
        "the Replay bottom panel shown");
expectEqual(kvn.exec("ReplayShowHide"), "", "hide the replay panel");
waitFor(function () { return show().ui.replayVisible === false; }, "the bottom panel closed");

expectEqual(kvn.exec("RemoveInput", replay), "", "the Replay input goes");
expectEqual(kvn.exec("ReplayMarkIn"), "No Instant Replay input", "no Replay input any more");
"replay events ok";
