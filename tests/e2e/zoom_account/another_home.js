// zoom_account.check.sh's third run, on the same data folder under another
// home (another seal key): the login does not open, so a join logs in
// anew through the browser; the profile read from the file is kept.
var peers = JSON.parse(kvn.readFile("test-peers.json"));
kvn.updateSettings(JSON.stringify({ext: {updater: {endpoint: "http://127.0.0.1:" + peers.kavren.port}}}));
function zoom() { return JSON.parse(kvn.route("zoom")); }
function browsers() { return kvn.readFile("xdg-open.log").split("\n").filter(function (l) { return l; }).length; }
var file = JSON.parse(kvn.readFile("data/zoom-account.json"));
expectEqual([file.name, file.email, file.userId], ["Ada Lovelace", "ada@example.test", "u-ada"], "the profile kept");
var key = kvn.addInput("Zoom");
expectEqual(kvn.exec("ZoomJoinMeeting", key, "123456789"), "", "ZoomJoinMeeting");
waitFor(function () { return browsers() === 2; }, 10000, "a new login in the browser");
waitFor(function () { return zoom().state === "connected"; }, 20000, "connected: " + kvn.route("zoom"));
"zoom another home ok";
