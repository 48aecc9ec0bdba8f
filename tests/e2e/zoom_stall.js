// A plug-in that ignores "quit" and whose probe hangs (9 s, killed at 5 s):
// neither holds the GUI thread. The simulated meeting is joined while the
// probe still runs; then the set-up asks for a real meeting, so the
// plug-in is stopped (killed 1.5 s after it ignored "quit") and the start
// waits for the probe, which ends "no SDK". Meanwhile the frame clock never
// stops for more than 100 ms of its own and /api, asked from outside every 100 ms,
// answers within 200 ms (zoom_stall.check.sh).
// env: KVN_ZOOM_SIM_ARGS=--ignore-quit --caps-sleep 9000 --record record.jsonl
var peers = JSON.parse(kvn.readFile("test-peers.json"));
// The /api judge reads the GUI thread's scheduler statistics by this id.
kvn.writeFile("program-pid.txt", kvn.readFile("/proc/self/stat").split(" ")[0]);
kvn.updateSettings(JSON.stringify({web: {enabled: true, port: peers.http.port}}));
function zoom() { return JSON.parse(kvn.route("zoom")); }
// The clock is judged from when the new input's card is built: the
// window's own start-up and that rebuild are not the plug-in's.
var cards = show().inputs.length + 1;
var key = kvn.addInput("Zoom", JSON.stringify({params: {meeting: {id: "123456789", simulate: true}}}));
waitFor(function () { return rects("", "kvn::InputCard").length === cards; }, 10000,
        "the Zoom input's card: " + kvn.widgetRects("", "kvn::InputCard"));
kvn.frameGapsStart();
expectEqual(kvn.exec("ZoomJoinMeeting", key, "123456789"), "", "ZoomJoinMeeting");
waitFor(function () { return zoom().state === "connected"; }, 8000, "the simulated meeting: " + kvn.route("zoom"));
var pid = jsonLines("record.jsonl").filter(function (m) { return m["#start"]; })[0]["#start"];
kvn.patchInput(key, JSON.stringify({source: {params: {meeting: {simulate: false}}}}));
expectEqual(kvn.exec("ZoomJoinMeeting", key, "123456789"), "", "the real meeting");
waitFor(function () { return zoom().state === "failed"; }, 12000, "the probe's answer: " + kvn.route("zoom"));
expectEqual(zoom().error, "This Zoom plug-in has no Zoom SDK (only the simulated test meeting works)", "no SDK");
// The stopped plug-in's end is inside the clock's window (the probe may
// give up before its grace time is over on a loaded machine); the clock is
// read before the requests to the outside client below: each one writes a
// picture on the GUI thread, which is the harness's time.
waitFor(function () { return !kvn.fileExists("/proc/" + pid + "/status"); }, 3000, "the plug-in that ignored quit ends");
// A gap is judged less the time the GUI thread waited for a processor in
// it: on a loaded machine the scheduler's delays are not the program's.
var own = kvn.frameGapsOwn().split(",").map(Number);
kvn.log("frame gaps: " + kvn.frameGaps() + " " + kvn.frameGapsList(50) + "; own " + kvn.frameGapsOwn());
expectTrue(own[1] > 50 && own[0] < 100, "the frame clock ran on: " + kvn.frameGapsOwn() + " (" + kvn.frameGaps() + ")");
expectEqual(curlRequest("alive_" + pid), "no", "the plug-in that ignored quit was killed");
// The judge wants 20 answers; a quick run has asked fewer so far.
waitFor(function () { return kvn.readFile("api-times.txt").split("\n").length > 21; }, 20000, "20 /api answers");
expectEqual(curlRequest("stop_poller"), "stopped", "the judge's /api calls ended");
"zoom stall ok";
