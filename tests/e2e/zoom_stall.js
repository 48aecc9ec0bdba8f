// A plug-in that ignores "quit" and whose probe hangs (9 s, killed at 5 s):
// neither holds the GUI thread. The simulated meeting is joined while the
// probe still runs; then the set-up asks for a real meeting, so the
// plug-in is stopped (killed 1.5 s after it ignored "quit") and the start
// waits for the probe, which ends "no SDK". Meanwhile the frame clock never
// stops for more than 100 ms and /api, asked from outside every 100 ms,
// answers within 200 ms (zoom_stall.check.sh).
// env: KVN_ZOOM_SIM_ARGS=--ignore-quit --caps-sleep 9000 --record record.jsonl
var peers = JSON.parse(kvn.readFile("test-peers.json"));
kvn.updateSettings(JSON.stringify({web: {enabled: true, port: peers.http.port}}));
function zoom() { return JSON.parse(kvn.route("zoom")); }
kvn.frameGapsStart();
var key = kvn.addInput("Zoom", JSON.stringify({params: {meeting: {id: "123456789", simulate: true}}}));
expectEqual(kvn.exec("ZoomJoinMeeting", key, "123456789"), "", "ZoomJoinMeeting");
waitFor(function () { return zoom().state === "connected"; }, 8000, "the simulated meeting: " + kvn.route("zoom"));
var pid = kvn.readFile("record.jsonl").split("\n").map(function (l) { return l ? JSON.parse(l) : {}; })
    .filter(function (m) { return m["#start"]; })[0]["#start"];
kvn.patchInput(key, JSON.stringify({source: {params: {meeting: {simulate: false}}}}));
expectEqual(kvn.exec("ZoomJoinMeeting", key, "123456789"), "", "the real meeting");
waitFor(function () { return zoom().state === "failed"; }, 12000, "the probe's answer: " + kvn.route("zoom"));
expectEqual(zoom().error, "This Zoom plug-in has no Zoom SDK (only the simulated test meeting works)", "no SDK");
expectEqual(curlRequest("alive_" + pid), "no", "the plug-in that ignored quit was killed");
expectEqual(curlRequest("stop_poller"), "stopped", "the judge's /api calls ended");
var gaps = kvn.frameGaps().split(",").map(Number);
kvn.log("frame gaps: " + kvn.frameGaps() + " " + kvn.frameGapsList(50));
expectTrue(gaps[1] > 50 && gaps[0] < 100, "the frame clock ran on: " + kvn.frameGaps());
"zoom stall ok";
