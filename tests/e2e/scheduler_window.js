// The Scheduler window in the real program, on the Scheduler's clock held
// at 10:15:42 today (test hook): "Add Event" adds a selected event at
// 10:16:00; an event 60 s away counts down in orange and one 61 s away in
// green (colours judged on window snapshots), "(scheduler off)" once the
// on/off button ran "SchedulerOnOff"; "Run Now" runs the event's call
// (call recorder) and logs it in the fired-events list.
var W = "Scheduler";
function sched() { return show().ext.scheduler || {enabled: true, events: []}; }
function isOpen(title) { return kvn.windows().split("|").indexOf(title) >= 0; }

while (show().inputs.length > 0)
    kvn.exec("RemoveInput", show().inputs[0].key);
var red = kvn.addInput("Colour", '{"colour":"#FF0000"}');
var blue = kvn.addInput("Colour", '{"colour":"#0000FF"}');
kvn.exec("CutDirect", red);
var now = new Date();
now.setHours(10, 15, 42, 0);
expectEqual(kvn.hook("showctl.schedulerClock", String(now.getTime())), String(now.getTime()), "the held clock");

kvn.openDialog("scheduler");
waitFor(function () { return isOpen(W); }, "the Scheduler window");
expectTrue(kvn.click(W, "Add Event"), "Add Event");
waitFor(function () { return sched().events.length === 1; }, "one event");
expectEqual(sched().events[0].time, "10:16:00", "the start of the next minute");
waitFor(function () { return kvn.tableRows(W).charAt(0) === "*"; }, "the new event selected");

// The NEXT line's countdown, right of the on/off button and left of the clock.
function countdownColour(time, png, colour) {
    var events = sched().events;
    events[0].time = time;
    events[0].function = "CutDirect";  // an event without a function is never due
    events[0].input = red;
    kvn.updateState(JSON.stringify({ext: {scheduler: {enabled: true, events: events}}}));
    waitFor(function () { return kvn.tableRows(W).indexOf(time) >= 0; }, "the event at " + time);
    var head = rectOf(W, "schedHead");
    expectTrue(kvn.snapshotWindow(W, png), "snapshot " + png);
    kvn.log("expect-colour " + png + " " + (head.x + 160) + "," + head.y + "," + (head.w - 320) + "," + head.h + " " +
            colour + " 12");
}
countdownColour("10:16:42", "in60.png", "#FF9500");
countdownColour("10:16:43", "in61.png", "#3CDC5A");

expectTrue(kvn.click(W, "Scheduler ON"), "the on/off button");
waitFor(function () { return sched().enabled === false; }, "the scheduler off");
waitFor(function () { return kvn.widgetTexts(W).indexOf("(scheduler off)") >= 0; }, "the off mark");

// Run Now: also while the scheduler is off.
var events = sched().events;
events[0].input = blue;
events[0].note = "Blue";
kvn.updateState(JSON.stringify({ext: {scheduler: {enabled: false, events: events}}}));
waitFor(function () { return kvn.tableRows(W).indexOf("Blue") >= 0; }, "the event's note in the table");
kvn.hook("calls.record");
expectTrue(kvn.click(W, "Run Now"), "Run Now");
waitFor(function () { return show().active === blue; }, "the event's input on the Output");
var calls = JSON.parse(kvn.hook("calls"));
expectTrue(calls.some(function (c) { return c.Function === "CutDirect"; }), "CutDirect recorded: " + JSON.stringify(calls));
waitFor(function () { return /10:15:42 {3}Blue {3}CutDirect {2}✓ {3}\(Run Now\)/.test(kvn.listItems(W)); },
        "the log line (" + kvn.listItems(W) + ")");
expectTrue(kvn.click(W, "Clear Log"), "Clear Log");
waitFor(function () { return kvn.listItems(W) === "No events have fired yet."; }, "the log cleared");
kvn.hook("showctl.schedulerClock", "");
