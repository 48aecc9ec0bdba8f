// The Settings page "OSC" driven like an operator: Enabled with a free port
// and OK make the server listen there (`ss -uln`, osc_settings.peers.sh) and
// the status line's indicator green (expect-pixel on the main window's
// picture); a port another socket holds gives the page's red "Unable to
// listen…" and a red dot. A host without a port is refused with
// "Enter host:port", an Allowed Sender that names no address is pointed out
// and the list stored as typed. OK without the OSC tab leaves ext.osc alone. The OSC
// Monitor lists the peer's oscsend pings, and its Send line reaches oscdump
// (osc_settings.check.sh).
var W = "Settings";
var ports = JSON.parse(kvn.readFile("test-peers.json"));
function settingsOpen() { return kvn.windows().split("|").indexOf(W) >= 0; }
function ok() {
    expectTrue(kvn.clickButton(W, "OK"), "OK");
    waitFor(function () { return !settingsOpen(); }, "the window to close", 5000);
}
function osc() { return JSON.parse(kvn.settings()).ext.osc; }

// OK on another page first: nothing is written.
kvn.openSettings("audio");
waitFor(settingsOpen, "the Settings window", 10000);
ok();
expectEqual(JSON.parse(kvn.settings()).ext === undefined || osc() === undefined, true, "ext.osc untouched");

function openOsc(portNow) {
    kvn.openSettings("OSC");
    waitFor(settingsOpen, "the Settings window at OSC", 10000);
    waitFor(function () { return kvn.widgetProperty(W, "oscPort", "value") === String(portNow); }, "the OSC page");
}
openOsc(9000);
function addTarget(text) {
    expectEqual(kvn.hook("settings.type", W + "|oscTarget|" + text), "ok", "typed " + text);
    expectTrue(kvn.clickButton(W, "Add"), "Add");
}
function setPort(port) {
    expectEqual(kvn.hook("settings.setValue", W + "|oscPort|" + port), String(port), "the port " + port);
}
addTarget("nohost");
waitFor(function () { return kvn.widgetProperty(W, "oscBad", "text") === "Enter host:port"; }, "the refusal");
addTarget("h:70000");
expectEqual(kvn.widgetProperty(W, "oscBad", "text"), "Enter host:port", "a port out of range refused");
addTarget("127.0.0.1:9");
waitFor(function () { return kvn.widgetProperty(W, "oscBad", "text") === ""; }, "the refusal cleared");
// Allowed Senders: an entry that names no address is pointed out and kept as typed.
function senders(text) {
    expectEqual(kvn.hook("settings.type", W + "|oscAllowedSenders|" + text), "ok", "typed " + text);
}
senders("127.0.0.1, 10.0.0.0/33");
waitFor(function () { return kvn.widgetProperty(W, "oscBadSender", "text") === "Not an address or subnet: 10.0.0.0/33"; },
        "the bad sender pointed out: " + kvn.widgetProperty(W, "oscBadSender", "text"));
senders("127.0.0.1 192.168.0.0/16");  // typed over the first
waitFor(function () { return kvn.widgetProperty(W, "oscBadSender", "text") === ""; }, "the senders accepted");
setPort(ports.port);
expectTrue(kvn.click(W, "Enabled"), "Enabled");
ok();
expectEqual(osc().enabled, true, "stored enabled");
expectEqual(osc().port, ports.port, "stored port");
expectEqual(osc().targets, ["127.0.0.1:9"], "stored targets");
expectEqual(osc().allowedSenders, ["127.0.0.1", "192.168.0.0/16"], "stored senders");
waitFor(function () { return kvn.fileExists("listening.txt"); }, "ss -uln to show the port", 10000);

var dot = rectOf("", "oscIndicator");
// Saved once the dot is painted in the colour judged (past any traffic flash).
function dotShows(hex) {
    eventually(function () {
        var got = kvn.windowPixels("", (dot.x + 7) + "," + (dot.y + 8)).split(",").map(Number);
        expectTrue(nearHex(got, hex, 40), "the OSC dot: " + got + ", not #" + hex);
    });
}
dotShows("189618");
expectTrue(kvn.snapshotWindow("", "green.png"), "the main window's picture");
kvn.log("expect-pixel green.png " + (dot.x + 7) + "," + (dot.y + 8) + " #189618 40");

// The monitor: the peer's pings (started by /go) as IN rows, then a message by hand.
expectEqual(kvn.exec("OSCSend", "", "127.0.0.1:" + ports.dump + " /go"), "", "/go to the peer");
var M = "OSC Monitor";
kvn.openDialog("oscMonitor");
waitFor(function () { return kvn.windows().split("|").indexOf(M) >= 0; }, "the monitor window");
waitFor(function () {
    return kvn.tableRows(M).split("\n").some(function (r) {
        var c = r.split(" \u00A6 ");
        return c[1] === "IN" && c[3] === "/kvn/ping" && c[4] === ",";
    });
}, "an incoming /kvn/ping row", 10000);
expectEqual(kvn.hook("settings.type", M + "|oscSendLine|127.0.0.1:" + ports.dump + " /cue/1/go 5 0.5 hi"), "ok",
            "the send line typed");
expectTrue(kvn.clickButton(M, "Send"), "Send");
expectEqual(kvn.widgetProperty(M, "oscSendError", "text"), "", "no send error");
waitFor(function () {
    return kvn.tableRows(M).split("\n").some(function (r) { return r.indexOf("/cue/1/go") >= 0 && r.indexOf("OUT") >= 0; });
}, "the sent message listed", 5000);
expectEqual(kvn.hook("settings.type", M + "|oscSendLine|nohost /x"), "ok", "a bad send line typed");
expectTrue(kvn.clickButton(M, "Send"), "Send again");
expectEqual(kvn.widgetProperty(M, "oscSendError", "text"), "OSCSend: expected host:port before the address",
            "the send error shown");
expectTrue(kvn.clickButton(M, "Close"), "Close");

openOsc(ports.port);
setPort(ports.taken);
ok();
openOsc(ports.taken);
waitFor(function () {
    return kvn.widgetProperty(W, "oscStatus", "text").indexOf("Unable to listen on UDP port " + ports.taken + ": ") === 0;
}, "the page's bind failure", 5000);
expectTrue(kvn.clickButton(W, "Cancel"), "Cancel");
waitFor(function () { return !settingsOpen(); }, "the window to close", 5000);
dotShows("D01818");
expectTrue(kvn.snapshotWindow("", "red.png"), "the main window's picture with the failure");
kvn.log("expect-pixel red.png " + (dot.x + 7) + "," + (dot.y + 8) + " #D01818 40");
"osc settings ok";
