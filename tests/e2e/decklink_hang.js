// A DeckLink driver that hangs while its iterator is made (the probe child
// reaches the driver and stops): the Add Input dialog's Camera page opens
// at once, the probe gives up after 3 s, DeckLink is off with its warning
// and text, the boot is recorded, and neither the frame clock nor /api
// (asked from outside by decklink_hang.peers.sh) ever waits on it; a
// DeckLink input says the driver is not responding.
// decklink_hang.check.sh judges /api's answers and starts the program
// twice more in the same boot (hang_again.js, hang_stuck.js in decklink/).
// env: KVN_DECKLINK_SIM=rig-hang.json
var dialog = "Input Select";
var warning = "DeckLink: the Desktop Video driver did not answer within 3000 ms; DeckLink is off until Kavren restarts";
var textA = "The Blackmagic Desktop Video driver is not responding. Restart the computer (restarting Kavren does not help).";
function logText() { return kvn.readFile("data/logs/kavren.log"); }
function registry() { return JSON.parse(kvn.hook("decklink.registry", "")); }

var peers = JSON.parse(kvn.readFile("test-peers.json"));
kvn.updateSettings(JSON.stringify({web: {enabled: true, port: peers.http.port}}));
waitFor(function () { return kvn.fileExists("api-times.txt"); }, 10000, "the first /api answer");

var started = Date.now();
kvn.openInputSelectModeless("Camera");
waitFor(function () { return kvn.listItems(dialog) !== ""; }, 3000, "the dialog opens");
var took = Date.now() - started;
kvn.log("the dialog opened in " + took + " ms");
expectTrue(took < 1500, "the Camera page opened in " + took + " ms");
expectTrue(registry().busy, "the device thread probes the driver meanwhile");
kvn.frameGapsStart();

waitFor(function () { return logText().indexOf(warning) >= 0; }, 10000, "the probe's warning");
waitFor(function () { return kvn.widgetTexts(dialog).indexOf(textA) >= 0; }, 3000, "the Camera page shows the text");
var state = registry();
expectTrue(state.hung && state.enumerated && !state.available && state.keys.length === 0, "DeckLink is off: " +
           JSON.stringify(state));
expectTrue(/decklinkHungBoot=\d+/.test(kvn.readFile("home/.config/Kavren/app.conf")), "the boot is recorded");
expectTrue(logText().indexOf("DeckLink: Desktop Video") < 0, "nothing of a discovery is logged after a failed probe");
expectEqual(JSON.parse(kvn.hook("decklink.registry", "status")).status, textA, "the status text");
// A DeckLink input says so instead of touching the driver.
var deck = kvn.addInput("DeckLink", JSON.stringify({deviceId: "name:DeckLink Mini Recorder#1",
                                                    deviceLabel: "DeckLink Mini Recorder"}));
waitFor(function () { return input(deck).error === "The DeckLink driver is not responding (restart the computer)"; },
        3000, "the input's error: " + input(deck).error);

kvn.sleep(500);  // frames after the publication too
var gaps = kvn.frameGaps().split(",").map(Number);
kvn.log("frame gaps during the hang: " + kvn.frameGaps() + " " + kvn.frameGapsList(60));
expectTrue(gaps[1] > 20 && gaps[0] < 100, "the frame clock during the hang: " + kvn.frameGaps());
waitFor(function () { return kvn.readFile("api-times.txt").split("\n").length > 21; }, 20000, "20 /api answers");
"decklink hang ok";
