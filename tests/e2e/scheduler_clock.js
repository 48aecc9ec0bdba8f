// env: TZ=Europe/Berlin
// env: FAKETIME_TIMESTAMP_FILE=faketime.rc
// env: FAKETIME_NO_CACHE=1
// env: FAKETIME_DONT_FAKE_MONOTONIC=1
// env: LD_PRELOAD=/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1
// The Scheduler's clock rules on the real program under a fake wall clock
// that the script moves (libfaketime reads faketime.rc at every call), in
// Berlin on the night of 2026-10-25 whose hour 02:00-03:00 runs twice: a
// daily 02:30:00 event fires once over both 02:30s (the date-time library
// turns the time into one instant), a clock set back 30 min does not fire
// it again, and a jump of 2 h forward fires only an event of its last 60 s.
// Each wait is the program's clock running from a second before a time it
// was moved to until a second after it.
var offset = Number(kvn.readFile("offset.txt"));
// Moves the fake clock by `seconds`; the program reads the new time at
// its next call.
function move(seconds) {
    var expected = Date.now() + seconds * 1000;
    offset += seconds;
    expectTrue(kvn.writeFile("faketime.rc", (offset < 0 ? "" : "+") + offset + "s\n"), "faketime.rc written");
    expectTrue(Math.abs(Date.now() - expected) < 1500, "the clock moved by " + seconds + " s: " + new Date());
}
// Moves it to about `target` (whole seconds).
function moveTo(target) { move(Math.round((target - Date.now()) / 1000)); }
function clock() { return new Date().toString(); }
// Until the program's clock passes `ms`.
function until(ms, what) {
    waitFor(function () { return Date.now() > ms; }, 10000, what + " (" + clock() + ")");
}

while (show().inputs.length > 0)
    kvn.exec("RemoveInput", show().inputs[0].key);
var a = kvn.addInput("Colour", JSON.stringify({colour: "#FF0000"}));
var b = kvn.addInput("Colour", JSON.stringify({colour: "#0000FF"}));
kvn.exec("CutDirect", a);
var start = new Date();
expectEqual([start.getFullYear(), start.getMonth() + 1, start.getDate(), start.getHours()], [2026, 10, 25, 2],
            "the fake clock (" + clock() + ")");
var summer = Date.UTC(2026, 9, 25, 0, 30, 0);
var winter = summer + 3600000;
expectTrue(Date.now() < summer - 60000, "the fake clock starts before 02:30 summer time (" + clock() + ")");
kvn.updateState(JSON.stringify({ext: {scheduler: {enabled: true, events: [
    {function: "CutDirect", input: b, time: "02:30:00", repeat: "Daily", note: "Half past two"},
]}}}));
function fired() { return show().ext.scheduler.events[0].lastOccurrence; }

// First 02:30 (summer time) or, when the library takes the later instant,
// the second one (winter time) an hour on. Each jump is beyond the 60 s
// the Scheduler catches up, so the jumps fire nothing themselves.
moveTo(summer - 1000);
until(summer + 1000, "02:30 summer time");
moveTo(winter - 1000);  // to 02:29:59 winter time
until(winter + 1000, "02:30 winter time");
var occurrence = fired();
expectTrue(occurrence === summer || occurrence === winter, "02:30 fired at " + occurrence);
kvn.log("02:30 fired at " + new Date(occurrence).toISOString());
var lastRun = show().ext.scheduler.events[0].lastRun;

// Set back 30 min, across that 02:30 again: no second run. (First on to
// half an hour after it, less 1 s, without a run: more than 60 s ahead.)
kvn.exec("CutDirect", a);
moveTo(occurrence + 1800000 - 1000);
move(-1800);
until(occurrence + 1000, "02:30 a second time");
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
move(7200);
waitFor(function () { return show().active === a; }, 5000, "the event of the last 60 s");
var events = show().ext.scheduler.events;
expectEqual(events[0].lastRun, 0, "the event an hour back did not run");
expectTrue(events[1].lastRun > 0, "the event of the last 60 s ran");
"scheduler clock ok";
