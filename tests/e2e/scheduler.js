// env: TZ=Europe/Berlin
// env: FAKETIME=@2026-06-01 23:59:38
// env: FAKETIME_DONT_FAKE_MONOTONIC=1
// env: LD_PRELOAD=/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1
// The Scheduler on the real program under a fake wall clock (libfaketime)
// in Berlin time, shortly before midnight: a "Cut" event due in 3 s puts
// its input on programme on time (within 300 ms), and a daily event at
// 00:00:00 fires across midnight exactly once; both runs are in the
// program's log, on time by its time stamps (the check). The clock set
// back, a jump forward and the repeated hour of October are the unit
// tests' (showctl_scheduler_test).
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
var due = new Date(Math.ceil((now.getTime() + 3000) / 1000) * 1000);
var midnight = new Date(2026, 5, 2, 0, 0, 0);
expectTrue(midnight - due >= 4000, "too little time before midnight: " + clock(now));
kvn.updateState(JSON.stringify({ext: {scheduler: {enabled: true, events: [
    {function: "Cut", input: "Cam B", time: clock(due), repeat: "Daily"},
    {function: "CutDirect", input: "Cam A", time: "00:00:00", repeat: "Daily", note: "Midnight"},
]}}}));

// How late each run came is judged by the check from the time stamps of
// the program's log lines, written as the runs end: a poll of the state
// from here is itself late by hundreds of milliseconds on a loaded machine.
kvn.log("scheduler-due Cut 2 Cam B " + clock(due));
kvn.log("scheduler-due Midnight 00:00:00");
waitFor(function () { return show().active === b; }, 8000, "the Cut at " + clock(due));
expectTrue(Date.now() >= due.getTime(), "the Cut came before " + clock(due));
waitFor(function () { return show().active === a; }, 30000, "the midnight event");
expectTrue(Date.now() >= midnight.getTime(), "the midnight event came early");
var events = show().ext.scheduler.events;
expectEqual(events[1].lastOccurrence, midnight.getTime(), "the occurrence that fired");
kvn.exec("CutDirect", b);
kvn.sleep(1500);
expectEqual(show().active, b, "midnight fires once");
"scheduler ok";
