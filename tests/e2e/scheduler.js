// env: TZ=Europe/Berlin
// env: FAKETIME_TIMESTAMP_FILE=faketime.rc
// env: FAKETIME_NO_CACHE=1
// env: FAKETIME_DONT_FAKE_MONOTONIC=1
// env: LD_PRELOAD=/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1
// The Scheduler on the real program under a fake wall clock (libfaketime)
// in Berlin time, started hours before midnight (scheduler.setup.sh): a
// "Cut" event due in 5 s puts its input on programme on time (within
// 300 ms); then the clock is moved to 5 s before midnight, where a daily
// event at 00:00:00 fires exactly once; both runs are in the program's log,
// on time by its time stamps (the check). The clock set back, a jump
// forward and the repeated hour of October are scheduler_clock's and the
// unit tests' (showctl_scheduler_test).
var offset = Number(kvn.readFile("offset.txt"));
// Moves the fake clock to about `target` (whole seconds of offset);
// libfaketime reads faketime.rc at every call.
function moveTo(target) {
    offset += Math.round((target - Date.now()) / 1000);
    expectTrue(kvn.writeFile("faketime.rc", (offset < 0 ? "" : "+") + offset + "s\n"), "faketime.rc written");
    expectTrue(Math.abs(Date.now() - target) < 1500, "the clock moved to " + new Date(target) + ": " + new Date());
}

while (show().inputs.length > 0)
    kvn.exec("RemoveInput", show().inputs[0].key);
var a = kvn.addInput("Colour", JSON.stringify({colour: "#FF0000"}));
var b = kvn.addInput("Colour", JSON.stringify({colour: "#0000FF"}));
kvn.patchInput(a, JSON.stringify({title: "Cam A"}));
kvn.patchInput(b, JSON.stringify({title: "Cam B"}));
kvn.exec("CutDirect", a);

function pad(n) { return (n < 10 ? "0" : "") + n; }
function clock(date) { return pad(date.getHours()) + ":" + pad(date.getMinutes()) + ":" + pad(date.getSeconds()); }

var now = new Date();
expectEqual(now.getFullYear() + "-" + pad(now.getMonth() + 1) + "-" + pad(now.getDate()), "2026-06-01",
            "the fake date (libfaketime)");
// Seconds ahead: on two busy cores the new events can take a few seconds
// to reach the Scheduler, which would then catch a past one up late.
var due = new Date(Math.ceil((now.getTime() + 5000) / 1000) * 1000);
var midnight = new Date(2026, 5, 2, 0, 0, 0);
expectTrue(midnight - due >= 3600000, "the fake clock starts hours before midnight: " + clock(now));
kvn.updateState(JSON.stringify({ext: {scheduler: {enabled: true, events: [
    {function: "Cut", input: "Cam B", time: clock(due), repeat: "Daily"},
    {function: "CutDirect", input: "Cam A", time: "00:00:00", repeat: "Daily", note: "Midnight"},
]}}}));

// How late each run came is judged by the check from the time stamps of
// the program's log lines, written as the runs end: a poll of the state
// from here is itself late by hundreds of milliseconds on a loaded machine.
kvn.log("scheduler-due Cut 2 Cam B " + clock(due));
kvn.log("scheduler-due Midnight 00:00:00");
waitFor(function () { return show().active === b; }, 15000, "the Cut at " + clock(due));
expectTrue(Date.now() >= due.getTime(), "the Cut came before " + clock(due));
// When the Scheduler fired, by its own record: the log line above is
// written once the function has run, which a busy machine delays.
kvn.log("scheduler-fired Cut 2 Cam B " + (show().ext.scheduler.events[0].lastRun - due.getTime()));

// Far beyond the 60 s the Scheduler catches up after a jump: nothing fires
// on the way, midnight is due 5 s on.
moveTo(midnight.getTime() - 5000);
waitFor(function () { return show().active === a; }, 15000, "the midnight event");
expectTrue(Date.now() >= midnight.getTime(), "the midnight event came early");
var events = show().ext.scheduler.events;
expectEqual(events[1].lastOccurrence, midnight.getTime(), "the occurrence that fired");
kvn.log("scheduler-fired Midnight " + (events[1].lastRun - midnight.getTime()));
// A second run would come with the next looks at the clock (every 250 ms).
kvn.exec("CutDirect", b);
waitFor(function () { return Date.now() >= midnight.getTime() + 1500; }, 5000, "the program's clock 1.5 s past midnight");
expectEqual(show().active, b, "midnight fires once");
"scheduler ok";
