// decklink_hang.check.sh's second start in the boot whose driver hung: the
// eager discovery stays off (no probe), asking for the list probes again.
var warning = "DeckLink: the Desktop Video driver did not answer within 3000 ms";
function logText() { return kvn.readFile("data/logs/kavren.log"); }
var state = JSON.parse(kvn.hook("decklink.registry", "requestStart"));
expectEqual([state.started, state.pending, state.busy], [false, false, false], "no probe in a hung boot");
kvn.openInputSelectModeless("Camera");
waitFor(function () { return kvn.listItems("Input Select") !== ""; }, 3000, "the dialog opens");
expectTrue(JSON.parse(kvn.hook("decklink.registry", "")).started, "the list asked for starts the device thread");
waitFor(function () { return logText().indexOf(warning) >= 0; }, 10000, "the probe ran again, in a new child");
"hang again ok";
