// The Zoom plug-in from the Kavren server (the fake of zoom_install.peers.sh,
// signing with the test's key): no plug-in anywhere at first; the offered
// package is downloaded, checked, unpacked and probed; damaged downloads,
// unsigned answers, ZIPs that are not the plug-in or reach outside, a newer
// offer, an installation from disk and a ZIP of a 10 GiB entry, whose
// refusal stays on screen (read back by tesseract) and in the log. A Zoom
// Setup open meanwhile follows each installation: its plug-in line says
// what is installed and a refusal of before is gone (tesseract); a server
// failure after an installation is printed in the failure's red.
// zoom_install.check.sh judges the files left in the data folder.
// env: KVN_UPDATE_KEY=update-key.pem
// env: KVN_ZOOM_SIMULATE=1
var peers = JSON.parse(kvn.readFile("test-peers.json"));
kvn.updateSettings(JSON.stringify({ext: {updater: {endpoint: "http://127.0.0.1:" + peers.kavren.port}}}));
var W = "Zoom Plugin for Kavren";
var NOTE_DONE = "The Zoom Plugin is installed: Zoom inputs can join meetings now.";
var DAMAGED = "The download is damaged (size or SHA-256 differs): try again.";
function texts() { return kvn.widgetTexts(W); }
function has(text) { return texts().indexOf(text) >= 0; }
function mainButton() { return kvn.widgetProperty(W, "pluginMain", "text"); }
function zoom() { return JSON.parse(kvn.route("zoom")); }
function asked() { return kvn.fileExists("asked.txt") ? kvn.readFile("asked.txt").split("\n").length : 0; }
// The next answer offers `o`; back once it was given.
function offer(o) {
    var before = asked();
    kvn.writeFile("offer.json", JSON.stringify(o));
    kvn.hook("zoom.pluginOffer");
    waitFor(function () { return asked() > before; }, 5000, "the offer asked for");
    kvn.sleep(200);
}
function fromFile(path) {
    kvn.when('kvn.windows().split("|").indexOf("Zoom Plugin ZIP") >= 0',
             'kvn.log("typed " + kvn.typeInto("Zoom Plugin ZIP", "", ' + JSON.stringify(path) + ', "return"))',
             'kvn.log("no file dialog")', 8000);
    expectTrue(kvn.clickButton(W, "Install from File\u2026"), "Install from File\u2026");
}

// The Setup's plug-in line and error line, read from outside.
var S = "Zoom Setup";
var SETUP_PLUGIN = "Zoom Plugin 1.2.0 \u00b7 no Zoom SDK (simulated meetings only)";
var n = 0;
function setupReads(name, words) {
    var png = "setup-" + (++n) + ".png";
    expectTrue(kvn.snapshotWindow(S, png), "the Setup's picture");
    var r = rectOf(S, name);
    kvn.log("expect-text " + png + " " + [r.x, r.y, r.w, r.h].join(",") + " " + words);
}
function setupRefused() {
    expectTrue(kvn.clickButton(S, "Connect"), "Connect in the Setup");
    expectTrue(kvn.widgetTexts(S).indexOf("The Meeting ID is 9 to 11 digits.") >= 0, "refused: " + kvn.widgetTexts(S));
}
function setupFollowed(what) {
    waitFor(function () { return kvn.widgetTexts(S).indexOf(SETUP_PLUGIN) >= 0; }, 5000, what + ": " + kvn.widgetTexts(S));
    expectEqual(kvn.widgetProperty(S, "setupError", "text"), "", what + ": the refusal of before is gone");
    setupReads("zoomPluginStatus", "Zoom Plugin 1.2.0");
}

expectEqual(zoom().installed, false, "no plug-in at first");
kvn.openDialog("zoomSetup");
waitFor(function () { return kvn.widgetTexts(S).indexOf("Zoom Plugin for Kavren is not installed") >= 0; }, 5000,
        "the Setup without a plug-in: " + kvn.widgetTexts(S));
setupRefused();
setupReads("setupError", "The Meeting ID is 9 to 11 digits.");
kvn.openDialog("zoomPlugin");
waitFor(function () { return has("Not installed \u00b7 available: 1.2.0 (0 MB)"); }, 10000, "the offer: " + texts());
expectEqual(mainButton(), "Download and Install", "the main button");
expectTrue(kvn.dialogs().indexOf("zoomPlugin") >= 0, "the named dialog");

expectTrue(kvn.clickButton(W, "Download and Install"), "Download and Install");
waitFor(function () { return has(NOTE_DONE); }, 15000, "installed: " + texts());
expectTrue(has("Installed: Zoom Plugin 1.2.0 \u00b7 Zoom Meeting SDK none (simulator only) \u00b7 up to date"),
           "the status: " + texts());
expectEqual(mainButton(), "Reinstall", "the main button once installed");
expectTrue(kvn.fileExists("data/plugins/zoom/kvnzoom.exe"), "the plug-in in the data folder");
expectEqual(kvn.fileExists("data/plugins/Kavren-Zoom-Plugin-1.2.0.zip"), false, "the download removed");
setupFollowed("the download installed");
expectTrue(kvn.clickButton(S, "Zoom Plugin\u2026"), "the Setup's button names the installed plug-in (it raises the installer)");
waitFor(function () { return zoom().installed === true; }, 5000, "/zoom: " + kvn.route("zoom"));
var key = kvn.addInput("Zoom");
expectEqual(kvn.exec("ZoomJoinMeeting", key, "123 456 789"), "", "ZoomJoinMeeting");
waitFor(function () { return zoom().state === "connected"; }, 15000, "the installed plug-in joins: " + kvn.route("zoom"));
kvn.exec("ZoomLeaveMeeting");

// Damaged downloads: nothing kept, the plug-in stays.
[["short", "one byte short"], ["digest", "another digest"]].forEach(function (c) {
    offer({version: "1.2.0", name: "Kavren-Zoom-Plugin-1.2.0.zip", serve: c[0]});
    expectTrue(kvn.clickButton(W, "Reinstall"), "Reinstall " + c[1]);
    waitFor(function () { return has(DAMAGED); }, 10000, c[1] + ": " + texts());
    expectEqual(kvn.fileExists("data/plugins/Kavren-Zoom-Plugin-1.2.0.zip"), false, c[1] + ": no file");
});

// Unsigned and wrongly signed answers are no offer.
["none", "wrong"].forEach(function (sign) {
    offer({version: "1.3.0", name: "x.zip", sign: sign});
    waitFor(function () { return has("No answer from the Kavren server: the answer is not signed"); }, 10000,
            "signature " + sign + ": " + texts());
    expectEqual(has("1.3.0"), false, "no offer from an answer signed " + sign);
});

// A newer offer.
offer({version: "1.3.0", name: "Kavren-Zoom-Plugin-1.3.0.zip"});
waitFor(function () { return has(" \u00b7 update available: 1.3.0 (0 MB)"); }, 10000, "1.3.0: " + texts());
expectEqual(mainButton(), "Update", "the main button with a newer offer");

// ZIPs from disk: the package (kept), and two that are refused.
var work = kvn.readFile("work-folder.txt").trim();
fromFile(work + "/zips/nested.zip");
waitFor(function () { return has("This ZIP is not the Zoom Plugin for Kavren"); }, 10000, "nested: " + texts());
expectEqual(kvn.fileExists("data/plugins/zoom.new"), false, "no staging folder");
fromFile(work + "/zips/escape.zip");
waitFor(function () { return /Unpacking failed: \S/.test(texts()); }, 10000, "escape: " + texts());
expectEqual(kvn.fileExists("data/plugins/x"), false, "nothing outside");
setupRefused();
fromFile(work + "/zips/Kavren-Zoom-Plugin-1.2.0.zip");
waitFor(function () { return has(NOTE_DONE); }, 15000, "from the file: " + texts());
expectTrue(kvn.fileExists("zips/Kavren-Zoom-Plugin-1.2.0.zip"), "the chosen ZIP stays");
setupFollowed("installed from the file");

// A ZIP whose entry is 10 GiB by its headers: refused before a byte is
// written, and the outcome stays on screen over the server's failed answer.
var HUGE = "Unpacking failed: the package unpacks to more than 2048 MB, more than a plug-in may take";
offer({version: "1.3.0", name: "x.zip", sign: "none"});
waitFor(function () { return has("No answer from the Kavren server: the answer is not signed"); }, 10000,
        "a failed offer: " + texts());
// Printed under "Installed" after the green outcome: a failure in red.
expectTrue(kvn.snapshotWindow(W, "offer-failed.png"), "the window's picture");
var failed = rectOf(W, "pluginNote");
kvn.log("expect-colour offer-failed.png " + [failed.x, failed.y, failed.w, failed.h].join(",") + " #FF6B6B 40");
kvn.log("expect-text offer-failed.png " + [failed.x, failed.y, failed.w, failed.h].join(",") + " No answer from the Kavren server");
fromFile(work + "/zips/huge.zip");
waitFor(function () { return has(HUGE); }, 10000, "the 10 GiB entry: " + texts());
kvn.sleep(2500);  // two status refreshes, which must leave the outcome as it is
expectTrue(has(HUGE), "the outcome stays: " + texts());
expectEqual(kvn.fileExists("data/plugins/zoom.new"), false, "no staging folder after the 10 GiB entry");
expectTrue(/the plug-in was not installed: Unpacking failed: the package unpacks to more than 2048 MB/.test(
               kvn.readFile("data/logs/kavren.log")), "the outcome in the log");
expectTrue(kvn.snapshotWindow(W, "installer.png"), "the window's picture");
var note = kvn.widgetRect(W, "pluginNote").split(" ")[0].split(",").map(Number);
kvn.log("expect-text installer.png " + [note[0], note[1], note[2], note[3]].join(",") + " Unpacking failed");
"ok";
