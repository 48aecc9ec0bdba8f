// Signal Monitor: a black Colour input on the programme becomes one problem
// ("Program black") after its 3 s, bars on the programme clear it, and a
// "Cut" action to a standby input runs and is logged; the route
// "automation" serves the status and the log.
// Failure texts are built when waitFor is called, so they name the wait only.
function status() { return JSON.parse(kvn.route("automation", "/automation/status")).watchdog; }
function log() { return kvn.route("automation", "/automation/log"); }

while (show().inputs.length > 0)
    kvn.exec("RemoveInput", show().inputs[0].key);
var black = kvn.addInput("Colour", '{"colour":"#000000"}');
var bars = kvn.addInput("Colour", '{"colour":"#FFFFFF"}');
expectEqual(kvn.exec("Cut", black), "", "black on the programme");
expectEqual(kvn.exec("SignalMonitorOn"), "", "SignalMonitorOn");
waitFor(function () { return status().problems === 1; }, "one problem", 8000);
expectTrue(/PROBLEM +Program black/.test(log()), "a PROBLEM line: " + log());
expectEqual(status().checks[0].state, "problem", "the black check's state");

expectEqual(kvn.exec("Cut", bars), "", "a bright picture on the programme");
waitFor(function () { return status().problems === 0; }, "cleared", 5000);
expectTrue(/CLEARED +Program black after /.test(log()), "a CLEARED line: " + log());

expectEqual(kvn.exec("SignalMonitorOff"), "", "SignalMonitorOff");
expectEqual(status().active, false, "off");
expectTrue(log().indexOf("Signal Monitor turned off") >= 0, "the off line");
