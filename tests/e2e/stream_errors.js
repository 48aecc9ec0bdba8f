// Streams that cannot start, or start without a server: clear errors, a
// sink that keeps trying every 3 s and stops at once, and a file target
// that never replaces a file.
function waitFor(test, ms, what) {
    for (var waited = 0; waited < ms; waited += 100) {
        if (test())
            return;
        kvn.sleep(100);
    }
    throw new Error("timed out: " + what + "; log: " + kvn.hook("outputs.log") + "; stats: " + kvn.hook("outputs.stats"));
}
function stats() { return JSON.parse(kvn.hook("outputs.stats")); }
function destinations(list) {
    while (list.length < 5)
        list.push({destination: "None"});
    kvn.updateState(JSON.stringify({streamingDestinations: list}));
}
function custom(url, key) {
    return {destination: "Custom RTMP Server", url: url, key: key || "", quality: "Test", useStream1Quality: false,
            hwEncoder: false};
}

kvn.updateSettings(JSON.stringify({
    display: {outputSize: "320x180", frameRate: "NTSC 29.97p"},
    streaming: {selectedProfile: 0, profiles: [{name: "Test", quality: {
        width: 320, height: 180, videoKbps: 300, audioKbps: 64, preset: "ultrafast", threads: 1}}]}
}));
destinations([]);
expectEqual(kvn.exec("StartStreaming"), "No streaming destination configured", "nothing configured");

var refused = [["rtmpe://127.0.0.1/live/k", "RTMPE is not supported by the installed FFmpeg."],
               ["tee://[f=flv]x", "TEE cannot carry a stream: use rtmp, rtmps, rtmpt, rtmpe, srt or udp, or a file"],
               ["unix:///tmp/x.sock", "UNIX cannot carry a stream: use rtmp, rtmps, rtmpt, rtmpe, srt or udp, or a file"]];
refused.forEach(function (pair) {
    destinations([custom(pair[0])]);
    expectEqual(kvn.exec("StartStreaming", "", "0"), pair[1], pair[0]);
    expectEqual(kvn.exec("StartStreaming"), pair[1], pair[0] + " among all");
});

// A port nobody listens on: the stream keeps trying.
destinations([{destination: "Stream 1 Multi-Bitrate"}, custom("rtmp://127.0.0.1:9/live", "k")]);
expectEqual(kvn.exec("StartStreaming", "", "0"), "Stream 1 cannot be its own Multi-Bitrate rendition",
            "Multi-Bitrate on Stream 1");
expectEqual(kvn.exec("StartStreaming"), "", "Stream 2 starts anyway");
waitFor(function () { var s = stats(); return s.length === 1 && s[0].sinks.length === 1 && s[0].sinks[0].reconnects >= 2; },
        12000, "two retries");
var sink = stats()[0].sinks[0];
expectEqual(sink.error, "Unable to open rtmp://127.0.0.1:9/live/****: Connection refused", "the open error");
expectEqual(sink.status === "Reconnecting" || sink.status === "Connecting", true, "trying again: " + sink.status);
var stopAt = Date.now();
expectEqual(kvn.exec("StopStreaming"), "", "the stop");
waitFor(function () { return kvn.hook("outputs.log").indexOf("Stream 2 never connected (Connection refused)") >= 0; }, 3000,
        "stopped within 3 s");
kvn.log("stopped in " + (Date.now() - stopAt) + " ms");
expectEqual(kvn.hook("outputs.log").indexOf("Stream 2 finished"), -1, "a stream that never connected never finished");
expectEqual(kvn.hook("outputs.log").indexOf("Stream 1: the connection is lost") + kvn.hook("outputs.log").indexOf("Stream 2: the connection is lost"),
            -2, "a stream never connected gives no notice");

// A file target that exists is kept; the stream goes to the next free name.
destinations([custom("taken.ts")]);
kvn.hook("snapshotPng", "taken.ts");
waitFor(function () { return kvn.fileExists("taken.ts"); }, 5000, "the file in the way");
var before = kvn.readFile("taken.ts").length;
expectEqual(kvn.exec("StartStreaming", "", "0"), "", "the file stream");
waitFor(function () { var s = stats(); return s.length === 1 && s[0].frames > 20; }, 15000, "frames in the file");
expectEqual(stats()[0].target, "taken 2.ts", "the free name");
expectEqual(kvn.exec("StopStreaming", "", "0"), "", "the file stream's stop");
waitFor(function () { return kvn.hook("outputs.log").indexOf("Stream 1 finished") >= 0; }, 10000, "finished");
expectEqual(kvn.readFile("taken.ts").length, before, "the file in the way is untouched");

"stream_errors ok";
