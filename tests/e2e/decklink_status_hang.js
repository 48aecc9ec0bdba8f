// A DeckLink driver that stops answering in its status reads once the
// cards are known (the rig hangs every status read while WORK/gate holds
// text, decklink_status_hang.setup.sh). Meanwhile the device thread is
// stuck in the driver, and the Settings window's DeckLink page, "Rescan
// Devices", "Device Details…" and the sdi route's device documents (asked
// by curl from outside, sdi_feed.peers.sh) still answer at once with what
// was last read; the frame clock keeps running. Emptying the file lets the
// stuck read return, and the refreshes asked for meanwhile arrive; a
// capture started then reaches the page, /sdi and the Camera page's line.
// Any of those answers calling the driver on the GUI thread would block
// this script (it runs there) for good.
// env: KVN_DECKLINK_SIM=rig.json
var W = "Settings";
var key = "pid:4660";
function registry() { return JSON.parse(kvn.hook("decklink.registry", "")); }
function logText() { return kvn.readFile("data/logs/kavren.log"); }
function rows() {
    return kvn.tableRows(W).split("\n").map(function (r) { return r.replace(/^\*/, "").split(" \u00A6 "); });
}
// The first row's Device, State, Temperature and PCIe.
function statusCells() {
    var first = rows()[0];
    return [first[0], first[2], first[7], first[8]];
}
// An sdi route path through curl (sdi_feed.peers.sh: status, clock, seconds, body).
function fetch(path) {
    var lines = curlRequest(path.replace(/\//g, "_")).split("\n");
    expectTrue(lines[0].indexOf("curl failed") !== 0, "curl for " + path + ": " + lines.join(" "));
    return {status: Number(lines[0]), seconds: Number(lines[2]), body: JSON.parse(lines.slice(3).join("\n"))};
}
function statusItem(description, id) {
    return (description.status || []).filter(function (item) { return item.id === id; })[0];
}
var wanted = ["Cam", "free", "45 \u00B0C", "x4 Gen 2"];

var port = JSON.parse(kvn.readFile("test-peers.json")).http.port;
kvn.updateSettings(JSON.stringify({web: {enabled: true, port: port}}));
kvn.openSettings("DeckLink");
waitFor(function () { return kvn.windows().split("|").indexOf(W) >= 0; }, 10000, "the Settings window");
waitFor(function () { return registry().enumerated && rows().length === 2; }, 10000, "the cards on the page");
expectEqual(statusCells(), wanted, "the page's status columns, read with the list");
var described = fetch("/device/" + key);
expectEqual([described.status, statusItem(described.body, "dtmp").value], [200, 45], "the description");

// The driver stops answering: the page's next refresh (every 500 ms) sticks in the driver.
kvn.writeFile("gate", "hang");
waitFor(function () { return registry().busy; }, 3000, "the device thread stuck in a status read");
var stuck = registry();
var started = Date.now();
kvn.frameGapsStart();

expectEqual(statusCells(), wanted, "the page keeps the last status");
expectTrue(kvn.clickButton(W, "Rescan Devices"), "Rescan Devices");
expectTrue(kvn.clickButton(W, "Device Details\u2026"), "Device Details…");
waitFor(function () {
    return kvn.windows().split("|").some(function (t) { return t.indexOf("DeckLink: ") === 0; });
}, 2000, "the capabilities window, from the last copy: " + kvn.windows());
kvn.sleep(300);  // frames after the answers too
// Judged before the requests (the harness grabs the window to call curl);
// a GUI thread inside the hung driver would stop the clock for good.
var gaps = kvn.frameGaps().split(",").map(Number);
kvn.log("frame gaps while the driver hung: " + kvn.frameGaps() + " " + kvn.frameGapsList(60));
expectTrue(gaps[1] > 5 && gaps[0] < 250, "the frame clock while the driver hung: " + kvn.frameGaps());
var device = fetch("/device/" + key);
expectEqual([device.status, device.body], [200, described.body], "the device document, as last read");
expectTrue(device.seconds < 1, "the device document at once: " + device.seconds + " s");
var doc = fetch("/");
var cam = doc.body.devices.filter(function (d) { return d.id === key; })[0];
expectEqual([cam.state, cam.temperature, cam.pcie], ["free", 45, "x4 Gen 2"], "/sdi's device status, as last read");
expectTrue(doc.seconds < 1, "/sdi at once: " + doc.seconds + " s");
expectEqual(JSON.parse(kvn.hook("decklink.registry", "device:" + key)), described.body, "the harness's copy");
var during = registry();
expectTrue(during.busy && during.documentReads === stuck.documentReads && during.generation === stuck.generation,
           "all of it answered while the device thread stayed in the driver: " + JSON.stringify(during));
expectTrue(Date.now() - started < 4500, "before the driver counts as stalled");
expectEqual(JSON.parse(kvn.hook("decklink.registry", "status")).status, "", "no status text yet");

// The driver answers again: the stuck read returns, then the rescan and the next reads are served.
kvn.writeFile("gate", "");
waitFor(function () {
    var state = registry();
    return state.generation > stuck.generation && state.documentReads > stuck.documentReads + 1;
}, 5000, "the rescan and new reads after the hang");
waitFor(function () { return rows().length === 2; }, 3000, "the table filled again");
expectEqual(statusCells(), wanted, "the page's status columns again");
expectEqual(fetch("/device/" + key).body, described.body, "the device document again");

// What a capture changes reaches the page, /sdi and the open Camera page with the next reads.
var dialog = "Input Select";
kvn.openInputSelectModeless("Camera");
waitFor(function () { return kvn.comboItems(dialog, 0).indexOf("Cam") >= 0; }, 5000, "the Camera page lists Cam");
expectTrue(kvn.comboItems(dialog, 0).indexOf("\u00B7 free") >= 0, "free: " + kvn.comboItems(dialog, 0));
var deck = kvn.addInput("DeckLink", JSON.stringify({deviceId: key, deviceLabel: "Cam", resolution: "1080p25",
                                                    params: {audio: false}}));
var inUse = "in use: input, signal 1080p25";
var note = " (input " + input(deck).number + ")";
waitFor(function () { return statusCells()[1] === inUse + note; }, 5000, "the page's State in use");
waitFor(function () { return kvn.comboItems(dialog, 0).indexOf(inUse + note) >= 0; }, 5000,
        "the Camera page's line in use");
var sdiCam = fetch("/").body.devices.filter(function (d) { return d.id === key; })[0];
expectEqual([sdiCam.state, sdiCam.user], [inUse, "input " + input(deck).number], "/sdi's device status");
"decklink status hang ok";
