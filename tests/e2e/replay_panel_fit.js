// The docked Instant Replay panel on a laptop's screen (1366x768, maximised
// under a window manager), driven by the mouse. Every button of the panel
// and of the mini controller has its size, lies on the screen and overlaps
// no other, and none moves when recording starts; the recording label shows
// its whole "remaining" line (tesseract). The status line follows the
// replay: live, the newest recorded time; while an event plays or pauses,
// the time left to the picture the Replay input shows. ▶ with an event
// chosen plays that event from its in point (the Replay input's picture
// times lie inside it), pauses it, and goes on from the pause. A show saved
// while recording asks before it records again when opened (No keeps it
// off, Yes records), and the quit question names the replay's recording.
// replay_panel_fit.check.sh then starts the program again on a show
// without a Replay input (replay_panel_fit/restart.js): no Replay page.
// screen: 1366x768 1
// peers: desktop
// time-limit: 180
var W = "Kavren";
var SCREEN = {w: 1366, h: 768};
function recorders() { return JSON.parse(kvn.hook("replay.recorders")); }
function config() { return input(replay).source.replay; }
function shownMs() { return JSON.parse(kvn.sourceStats(replay)).ptsUs / 1000; }
function status() { return kvn.widgetProperty(W, "replayStatusBar", "accessibleName"); }
function inside(r, box) { return r.x >= box.x && r.y >= box.y && r.x + r.w <= box.x + box.w && r.y + r.h <= box.y + box.h; }
function overlap(a, b) { return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h; }
function centre(r) { return {x: Math.round(r.x + r.w / 2), y: Math.round(r.y + r.h / 2)}; }
// The buttons with tooltip `tip` inside `box`.
function tipsIn(tip, box) {
    return rects(kvn.tipButtons(W, tip)).filter(function (r) { return inside(r, box); });
}
function click(tip, box) {
    var found = tipsIn(tip, box);
    if (found.length !== 1)
        throw new Error(found.length + " buttons \"" + tip + "\"");
    var at = centre(found[0]);
    kvn.mouse(W, at.x, at.y, "click");
}
// Tooltip, width and height of the panel's buttons (two "P" buttons).
var PANEL_BUTTONS = [
    ["Undock the Instant Replay Controller", 24, 24], ["Search / Filter events by keyword", 22, 22],
    ["Clear search", 22, 22], ["Live: new events use the current time. Off = Recorded mode (events use the position below)", 89, 30],
    ["Start an event at the current time", 41, 29], ["Complete the event", 41, 29],
    ["Create an event from the previous 5 seconds", 41, 29], ["Previous 10 seconds", 41, 29], ["Previous 20 seconds", 41, 29],
    ["A and B linked (same time, different angles)", 45, 30], ["Control channel A only", 33, 30],
    ["Control channel B only", 33, 30], ["Use the angles of the playing event", 31, 26],
    ["Swap A and B (angles and playback)", 34, 30], ["Quad View (channels A, B, C, D)", 80, 30],
    ["Import Clips: add video files to the event list (each file becomes an event)", 58, 30],
    ["Export Clips: export the selected events to video files", 58, 30], ["Configure Instant Replay", 30, 30],
    ["Start / stop recording", 39, 39], ["Play / Pause", 45, 39], ["Reverse playback direction", 30, 30],
    ["Play Last Event", 44, 39], ["Play the selected events (each checked angle in turn)", 91, 39], ["Play options", 13, 39],
    ["Previous event / angle", 44, 39], ["Next event / angle", 44, 39], ["Loop the events until turned off", 46, 30],
    ["Play music during events", 30, 30], ["Zoom the position bar for finer control", 22, 25], ["Jump to Now", 29, 26]];
var MINI_BUTTONS = [["Start / stop recording", 32, 32], ["Event from the previous 5 seconds", 34, 22],
                    ["Event from the previous 10 seconds", 34, 22], ["Play Last Event", 34, 24], ["Configure Instant Replay", 34, 24]];
// Every button of `table` inside `box`: its size, on the screen (unless it
// lies in a list scrolled out of view), none on another; the rectangles, in
// table order.
function buttonsOf(table, box, what, scrolled) {
    var all = [];
    table.forEach(function (row) {
        var found = tipsIn(row[0], box);
        expectTrue(found.length >= 1, what + ": a button \"" + row[0] + "\"");
        found.forEach(function (r) {
            expectEqual([r.w, r.h], [row[1], row[2]], what + ": the size of \"" + row[0] + "\"");
            expectTrue(scrolled || (r.x >= 0 && r.y >= 0 && r.x + r.w <= SCREEN.w && r.y + r.h <= SCREEN.h),
                       what + ": \"" + row[0] + "\" on the screen: " + JSON.stringify(r));
            all.push(r);
        });
    });
    for (var i = 0; i < all.length; ++i)
        for (var j = i + 1; j < all.length; ++j)
            expectTrue(!overlap(all[i], all[j]), what + ": buttons overlap: " + JSON.stringify([all[i], all[j]]));
    return all;
}
// "HH:mm:ss.zz" of the status line in ms of the day (the run's clock is UTC).
function dayMs(text) {
    var m = /(\d\d):(\d\d):(\d\d)\.(\d\d)/.exec(text);
    return m ? ((Number(m[1]) * 60 + Number(m[2])) * 60 + Number(m[3])) * 1000 + Number(m[4]) * 10 : NaN;
}
function ofDay(ms) { return ms % 86400000; }
// "0001 - mm:ss.zz" of the status line: the time left in ms.
function leftMs(text) {
    var m = /^\d+ - (\d\d+):(\d\d)\.(\d\d)/.exec(text);
    return m ? (Number(m[1]) * 60 + Number(m[2])) * 1000 + Number(m[3]) * 10 : NaN;
}

kvn.updateSettings(JSON.stringify({display: {outputSize: "640x360", frameRate: "PAL 25p"}}));
while (show().inputs.length > 0)
    kvn.exec("RemoveInput", show().inputs[0].key);
var red = kvn.addInput("Colour", '{"colour":"#C03020"}');
var blue = kvn.addInput("Colour", '{"colour":"#2040C0"}');
expectEqual(kvn.exec("SavePreset", "", "plain.kavr"), "", "a show without a Replay input, for the restart");
kvn.chooseFolder("session");
var replay = kvn.addInput("Replay", JSON.stringify({replay: {
    cameras: [red, blue], live: true, folder: "session", size: "320x180", autoTransition: false}}));
var second = kvn.addInput("Replay", JSON.stringify({replay: {cameras: [red, blue], folder: "session", size: "320x180"}}));
kvn.patchInput(second, '{"title":"Replay - B"}');

// The panel, opened by its button; its buttons before and while recording.
waitFor(function () { return kvn.clickTip(W, "Show or hide the Instant Replay controller"); }, "the Instant Replay button");
waitFor(function () { return kvn.widgetRect(W, "replayPanel") !== ""; }, "the panel in the bottom page");
// Its place once the window's layout has settled (on busy cores the input
// tiles beside it are laid out a while after they are added): the same
// rectangle over ten polls in a row.
var panel = null, same = 0;
waitFor(function () {
    var now = rectOf(W, "replayPanel");
    same = JSON.stringify(now) === JSON.stringify(panel) ? same + 1 : 0;
    panel = now;
    return same >= 10;
}, "the panel's place settled", 20000);
expectTrue(inside(panel, {x: 0, y: 0, w: SCREEN.w, h: SCREEN.h}), "the panel on the screen: " + JSON.stringify(panel));
var before = buttonsOf(PANEL_BUTTONS, panel, "the panel");
click("Start / stop recording", panel);
waitFor(function () { var c = recorders().cameras["0"]; return recorders().recording && c && c.last - c.first > 3000; },
        "3 s recorded", 20000);
waitFor(function () { return / remaining$/.test(kvn.widgetProperty(W, "replayRecordingLabel", "text")); },
        "the recording label");
expectEqual(rectOf(W, "replayPanel"), panel, "the panel where it was");
expectEqual(buttonsOf(PANEL_BUTTONS, panel, "recording"), before, "no button moved when recording started");
var label = rectOf(W, "replayRecordingLabel");
expectEqual([label.w, label.h], [130, 39], "the recording label's size");
expectTrue(!overlap(label, tipsIn("Play / Pause", panel)[0]) && !overlap(label, tipsIn("Start / stop recording", panel)[0]),
           "the recording label beside its neighbours");
expectTrue(kvn.snapshotWindow(W, "recording.png"), "the panel's picture");
kvn.log("expect-text recording.png " + [label.x, label.y, label.w, label.h].join(",") + " remaining");
var mini = rectOf(W, "replayMini");
buttonsOf(MINI_BUTTONS, mini, "the mini controller", true);

// Live: the status line shows the newest recorded time, and moves with it.
[0, 1].forEach(function (n) {
    if (n)
        kvn.sleep(1000);
    eventually(function () {
        var shown = dayMs(status()), newest = ofDay(recorders().cameras["0"].last);
        expectTrue(/^LIVE /.test(status()) && Math.abs(shown - newest) <= 300,
                   "live: the status line " + status() + " at the newest picture " + newest);
    });
});

// An event of the last 5 s, chosen in the table, then 3 s more recorded.
click("Create an event from the previous 5 seconds", panel);
waitFor(function () { return config().events.length === 1; }, "the event");
var event = config().events[0];
waitFor(function () { return recorders().cameras["0"].last > event.outPoint + 3000; }, "3 s after the event", 20000);
expectTrue(kvn.clickTableRow(W, 0), "the event chosen");
waitFor(function () { return kvn.tableRows(W).charAt(0) === "*"; }, "the row selected");

// ▶ plays the chosen event from its in point, not the live edge.
click("Play / Pause", panel);
waitFor(function () { var t = shownMs(); return t >= event.inPoint && t < event.outPoint - 2000; },
        "the event's pictures on the Replay input: " + shownMs() + " in " + event.inPoint + ".." + event.outPoint);
var playing = shownMs();
waitFor(function () { return shownMs() > playing + 400; }, "the event plays on");
// ▶ pauses it: the time left is the time from the picture shown to the out point.
click("Play / Pause", panel);
var paused;
waitFor(function () { var t = shownMs(); kvn.sleep(200); return (paused = shownMs()) === t; }, "paused");
expectTrue(paused < event.outPoint, "paused inside the event");
eventually(function () {
    var left = leftMs(status());
    expectTrue(/^0001 - /.test(status()) && Math.abs(left - (event.outPoint - paused)) <= 120,
               "paused: the status line " + status() + " for the picture at " + (event.outPoint - paused) + " ms before Out");
});
// ▶ again goes on from the pause; at the out point the status line shows its time.
click("Play / Pause", panel);
waitFor(function () { return shownMs() > paused + 200; }, "on from the pause");
expectTrue(shownMs() < event.outPoint, "not from the in point again");
waitFor(function () { return !/^0001 - /.test(status()); }, "the event played out", 15000);
eventually(function () {
    expectTrue(Math.abs(dayMs(status()) - ofDay(shownMs())) <= 60,
               "stopped: the status line " + status() + " at the picture shown " + ofDay(shownMs()));
});

// Saved while recording; opened again it asks first.
var question = "This show was recording its Instant Replay cameras when it was saved. Start recording them again?";
expectTrue(recorders().recording, "still recording");
expectEqual(kvn.exec("SavePreset", "", "replay.kavr"), "", "saved while recording");
var asked = [];
[["No", false], ["Yes", true]].forEach(function (answer) {
    whenWindow(W, "asked.push(kvn.widgetTexts('" + W + "'))");
    kvn.answerModal(answer[0], 30000);
    expectEqual(kvn.exec("OpenPreset", "", "replay.kavr"), "", "the show opened again");
    waitFor(function () { return kvn.modalAnswersLeft() === 0; }, "the question answered " + answer[0], 30000);
    expectTrue(asked[asked.length - 1].indexOf(question) >= 0, "the question: " + asked[asked.length - 1]);
    replay = show().inputs.filter(function (i) { return i.type === "Replay" && !/ - B$/.test(i.title); })[0].key;
    waitFor(function () { return recorders().recording === answer[1] && config().recording === answer[1]; },
            "recording after " + answer[0]);
});

// The quit question names the replay's recording; No keeps the program.
whenWindow(W, "asked.push(kvn.widgetTexts('" + W + "'))");
kvn.answerModal("No", 30000);
kvn.requestQuit("close");
waitFor(function () { return kvn.modalAnswersLeft() === 0; }, "the quit question answered", 30000);
expectTrue(asked[asked.length - 1].indexOf("Instant Replay is recording its cameras. Quit Kavren?") >= 0,
           "the quit question: " + asked[asked.length - 1]);
expectTrue(recorders().recording, "No: still recording");
"replay panel fit ok";
