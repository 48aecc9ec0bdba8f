// env: TZ=Europe/Berlin
// env: FAKETIME_TIMESTAMP_FILE=faketime.rc
// env: FAKETIME_NO_CACHE=1
// env: FAKETIME_DONT_FAKE_MONOTONIC=1
// env: LD_PRELOAD=/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1
// The Scheduler's clock rules on the real program under a fake wall clock
// that the script moves (libfaketime, scheduler_clock.peers.sh), in Berlin
// on the night of 2026-10-25 whose hour 02:00-03:00 runs twice: a daily
// 02:30:00 event fires once over both 02:30s (the date-time library turns
// the time into one instant), a clock set back 30 min does not fire it
// again, and a jump of 2 h forward fires only an event of its last 60 s.
var offset = Number(kvn.readFile("offset.txt"));
var moves = 0;
// Moves the fake clock by `seconds` and waits until the program sees it.
function move(seconds) {
    var before = Date.now();
    offset += seconds;
    moves += 1;
    kvn.hook("snapshotPng", "req-" + moves + "-" + offset + ".png");
    waitFor(function () { return kvn.fileExists("resp-" + moves + ".txt"); }, 10000, "the clock move " + moves);
    waitFor(function () { return Math.abs(Date.now() - before - seconds * 1000) < 5000; }, 5000,
            "the program to see the clock move " + moves);
}
function clock() { return new Date().toString(); }

while (show().inputs.length > 0)
    kvn.exec("RemoveInput", show().inputs[0].key);
var a = kvn.addInput("Colour", JSON.stringify({colour: "#FF0000"}));
var b = kvn.addInput("Colour", JSON.stringify({colour: "#0000FF"}));
kvn.exec("CutDirect", a);
var start = new Date();
expectEqual([start.getFullYear(), start.getMonth() + 1, start.getDate(), start.getHours()], [2026, 10, 25, 2],
            "the fake clock (" + clock() + ")");
kvn.updateState(JSON.stringify({ext: {scheduler: {enabled: true, events: [
    {function: "CutDirect", input: b, time: "02:30:00", repeat: "Daily", note: "Half past two"},
]}}}));
function fired() { return show().ext.scheduler.events[0].lastOccurrence; }

// First 02:30 (summer time) or, when the library takes the later instant,
// the second one (winter time) an hour on.
var summer = Date.UTC(2026, 9, 25, 0, 30, 0);
var winter = summer + 3600000;
waitFor(function () { return Date.now() > summer + 2000; }, 30000, "02:30 summer time (" + clock() + ")");
move(3600 - 20);  // to 02:29:4x winter time
waitFor(function () { return Date.now() > winter + 2000; }, 30000, "02:30 winter time (" + clock() + ")");
var occurrence = fired();
expectTrue(occurrence === summer || occurrence === winter, "02:30 fired at " + occurrence);
kvn.log("02:30 fired at " + new Date(occurrence).toISOString());
var lastRun = show().ext.scheduler.events[0].lastRun;

// Set back 30 min, across that 02:30 again: no second run. (First on to
// half an hour after it, less 10 s, without a run: more than 60 s ahead.)
kvn.exec("CutDirect", a);
move(Math.round((occurrence + 1800000 - 10000 - Date.now()) / 1000));
move(-1800);
waitFor(function () { return Date.now() > occurrence + 3000; }, 40000, "02:30 a second time (" + clock() + ")");
expectEqual(show().ext.scheduler.events[0].lastRun, lastRun, "no run after the clock was set back");
expectEqual(show().active, a, "the programme input stays");

// Two hours forward: only what fell due in the last 60 s runs.
var now = Date.now();
function local(ms) { var d = new Date(ms); return [d.getHours(), d.getMinutes(), d.getSeconds()].map(function (n) { return (n < 10 ? "0" : "") + n; }).join(":"); }
kvn.updateState(JSON.stringify({ext: {scheduler: {enabled: true, events: [
    {function: "CutDirect", input: b, time: local(now + 3600000), repeat: "Daily", note: "An hour on"},
    {function: "CutDirect", input: a, time: local(now + 7200000 - 30000), repeat: "Daily", note: "Half a minute before"},
]}}}));
kvn.exec("CutDirect", b);
kvn.sleep(500);
move(7200);
waitFor(function () { return show().active === a; }, 5000, "the event of the last 60 s");
var events = show().ext.scheduler.events;
expectEqual(events[0].lastRun, 0, "the event an hour back did not run");
expectTrue(events[1].lastRun > 0, "the event of the last 60 s ran");
"scheduler clock ok";
