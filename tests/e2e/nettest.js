// The network test on the real program against two loopback stand-ins
// (nettest.peers.sh, named through KVN_NETTEST_ENDPOINTS): a full run over
// the probe list, then a monitor run whose probe list answers 404 and so
// falls back to the other provider; the route's figures here, the
// stand-ins' access logs in the check, the status tile read by tesseract
// from window grabs, and settings.json as written.
// env: KVN_NETTEST_ENDPOINTS=endpoints.json
function status() {
    return JSON.parse(kvn.route("nettest"));
}
function tileRect() {
    var rect = kvn.widgetRect("", "netStatus");
    return rect === "" ? null : rect.split(" ")[0].split(",").map(Number);
}
function readTile(png, text) {
    var r = tileRect();
    expectTrue(r, "the tile is shown");
    expectTrue(kvn.snapshotWindow("", png), "the grab " + png);
    kvn.log("expect-text " + png + " " + [Math.max(r[0] - 4, 0), Math.max(r[1] - 3, 0), r[2] + 8, r[3] + 6].join(",") +
            " " + text);
}

var before = status();
expectEqual(before.busy, false, "idle at start");
expectEqual(before.at, 0, "no run yet");
expectEqual(tileRect(), null, "the tile while the monitor is off");

// --- A full run: answered at once, busy, then all three figures ---
var t0 = Date.now();
expectEqual(kvn.exec("NetworkTest"), "", "NetworkTest");
expectTrue(Date.now() - t0 < 1000, "NetworkTest returns at once");
expectEqual(status().busy, true, "busy while testing");
expectTrue(tileRect(), "a full run shows the tile");
kvn.exec("NetworkTest");  // ignored while running
waitFor(function () { return !status().busy; }, 60000, "the full run");
var full = status();
expectEqual(full.error, "", "the full run's error");
expectTrue(full.pingMs >= 0 && full.downMbps >= 0 && full.upMbps >= 0, "figures " + JSON.stringify(full));
expectTrue(full.at >= t0 - 1000, "the run's start");
expectEqual(tileRect(), null, "the tile after a full run with the monitor off");

// --- The monitor: the probe list is refused now, the other provider answers ---
expectEqual(kvn.exec("NetworkMonitorOn"), "", "NetworkMonitorOn");
expectEqual(status().monitor, true, "the route's monitor flag");
waitFor(function () { return status().busy; }, 10000, "the monitor's first test");
waitFor(function () { return kvn.widgetProperty("", "netStatus", "text") === "NET …"; }, 2000, "NET …");
readTile("tile-testing.png", "NET");
waitFor(function () { return !status().busy; }, 30000, "the monitor's test");
var monitor = status();
expectEqual(monitor.error, "", "the monitor run's error");
expectEqual(monitor.pingMs, -1, "an upload-only run");
expectTrue(monitor.upMbps > 0, "the monitor's upload");
var figure = monitor.upMbps < 10 ? monitor.upMbps.toFixed(1) : monitor.upMbps.toFixed(0);
waitFor(function () { return kvn.widgetProperty("", "netStatus", "text") === "NET ↑" + figure; }, 2000,
        "the tile's figure " + figure + ", shown " + kvn.widgetProperty("", "netStatus", "text"));
readTile("tile-result.png", "NET");
readTile("tile-figure.png", figure);
waitFor(function () {
    var text = kvn.readFile("data/settings.json");
    try {
        return JSON.parse(text).options.netMonitor === true;
    } catch (e) {
        return false;
    }
}, 10000, "netMonitor true in settings.json");

// The window says which server answered.
kvn.openDialog("networkTest");
waitFor(function () { return kvn.widgetTexts("Network Test") !== ""; }, 5000, "the Network Test window");
var texts = kvn.widgetTexts("Network Test");
expectTrue(texts.indexOf("Yandex (Internetometer) did not answer (Yandex: no test servers (") >= 0 &&
           texts.indexOf("tested with 127.0.0.1") >= 0, "the fallback note: " + texts);
kvn.openDialog("networkTest");  // toggles it closed

expectEqual(kvn.exec("NetworkMonitorOff"), "", "NetworkMonitorOff");
waitFor(function () { return tileRect() === null; }, 2000, "the tile hidden");
expectEqual(status().monitor, false, "the monitor off");
"ok"
