// env: KVN_OUTPUTS_STATS=1
// Stream 1 to an RTMP server (nginx, recording what it receives) that the
// script kills, restarts and freezes through stream_rtmp.peers.sh: the sink
// reconnects, the operator is told, the frozen server trips the send
// watchdog, and the stream key shows nowhere. stream_rtmp.check.sh judges
// the recordings with ffprobe and ffmpeg.
function waitFor(test, ms, what) {
    for (var waited = 0; waited < ms; waited += 100) {
        if (test())
            return;
        kvn.sleep(100);
    }
    throw new Error("timed out: " + what + "; log: " + kvn.hook("outputs.log") + "; stats: " + kvn.hook("outputs.stats"));
}
function sink() {
    var sessions = JSON.parse(kvn.hook("outputs.stats"));
    return sessions.length === 1 && sessions[0].sinks.length === 1 ? sessions[0].sinks[0] : {};
}
function logHas(text) { return kvn.hook("outputs.log").indexOf(text) >= 0; }

var KEY = "kvnkey7391secret";
var peers = JSON.parse(kvn.readFile("test-peers.json"));
kvn.updateSettings(JSON.stringify({
    display: {outputSize: "640x360", frameRate: "NTSC 29.97p"},
    streaming: {selectedProfile: 0, profiles: [{name: "Test", quality: {
        width: 640, height: 360, videoKbps: 3000, audioKbps: 128, source: "Output", format: "H264",
        profile: "Baseline", preset: "ultrafast", channels: "Master", keyframe: "1", strictCbr: true,
        threads: 2, networkBuffer: 20}}]}
}));
var red = kvn.addInput("Colour", '{"colour":"#FF0000"}');
expectEqual(kvn.exec("Cut", red), "", "the cut to red");
waitFor(function () { var rgb = kvn.outputPixels("320,180").split(",").map(Number); return rgb[0] > 200 && rgb[1] < 50; },
        20000, "red on air before the stream starts");

expectEqual(kvn.exec("StartStreaming", "", "0"), "Stream 1: no URL configured", "a stream without address");
expectEqual(kvn.exec("StreamingSetURL", "", peers.rtmp.url), "", "the address");
expectEqual(kvn.exec("StreamingSetKey", "", KEY), "", "the key");
var destinations = JSON.parse(kvn.state()).streamingDestinations;
destinations[0].quality = "Test 360p";
destinations[0].hwEncoder = false;
kvn.updateState(JSON.stringify({streamingDestinations: destinations}));

expectEqual(kvn.exec("StartStreaming", "", "0"), "", "the start");
waitFor(function () { return sink().status === "Running" && sink().bytes > 50000; }, 15000, "the stream runs");
// On air once the link check saw it connected, a moment after its first bytes.
waitFor(function () { return JSON.parse(kvn.hook("stateJson")).outputs.streaming[0] === true; }, 15000,
        "the streaming flag");
expectEqual(sink().target, peers.rtmp.url + "/****", "the shown target");
kvn.sleep(3000);

kvn.hook("snapshotPng", "rtmp-kill.png");
waitFor(function () { return sink().status === "Reconnecting"; }, 15000, "reconnecting after the kill");
// Back before the sink's first new attempt (2 s after the failure): one reconnection.
kvn.hook("snapshotPng", "rtmp-restart.png");
waitFor(function () { return logHas("Stream 1: the connection is lost, reconnecting"); }, 5000, "the lost notice");
waitFor(function () { return sink().status === "Running" && sink().reconnects === 1; }, 15000, "running again");
waitFor(function () { return logHas("Stream 1: connected again"); }, 5000, "the connected-again notice");
kvn.sleep(3000);

kvn.hook("snapshotPng", "rtmp-freeze.png");
waitFor(function () { return sink().status === "Stalled"; }, 40000, "stalled while the server is frozen");
waitFor(function () { return logHas("nothing could be sent for 10 s (connection lost)"); }, 20000,
        "the send watchdog");
kvn.hook("snapshotPng", "rtmp-thaw.png");

var stats = kvn.hook("outputs.stats");
expectEqual(stats.indexOf(KEY), -1, "the key in the statistics");
expectEqual(kvn.hook("outputs.log").indexOf(KEY), -1, "the key in the outputs log");
expectEqual(kvn.exec("StopStreaming"), "", "the stop");
waitFor(function () { return logHas("Stream 1 finished"); }, 10000, "the finished report");
expectEqual(kvn.hook("outputs.stats"), "[]", "nothing runs");
"stream_rtmp ok";
