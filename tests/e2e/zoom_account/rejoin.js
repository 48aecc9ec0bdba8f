// zoom_account.check.sh's second run, on the same data folder and home: the
// sealed login of the first run joins without a browser.
var peers = JSON.parse(kvn.readFile("test-peers.json"));
kvn.updateSettings(JSON.stringify({ext: {updater: {endpoint: "http://127.0.0.1:" + peers.kavren.port}}}));
function zoom() { return JSON.parse(kvn.route("zoom")); }
var key = kvn.addInput("Zoom");
expectEqual(kvn.exec("ZoomJoinMeeting", key, "123456789"), "", "ZoomJoinMeeting");
waitFor(function () { return zoom().state === "connected"; }, 20000, "connected: " + kvn.route("zoom"));
expectEqual(kvn.readFile("xdg-open.log").split("\n").filter(function (l) { return l; }).length, 1, "no browser");
expectEqual(kvn.exec("ZoomLeaveMeeting"), "", "left");
"zoom rejoin ok";
