// peers: rtmp
// Streams 1 and 2 of one quality share one encoder (two sinks, tags 0 and
// 1); stopping Stream 2 leaves Stream 1 running. Stream 3, a vertical
// 1080x1920 stream of the 1920x1080 show into a file, keeps the show's
// centre. stream_shared.check.sh judges the recordings.
function waitFor(test, ms, what) {
    for (var waited = 0; waited < ms; waited += 100) {
        if (test())
            return;
        kvn.sleep(100);
    }
    throw new Error("timed out: " + what + "; log: " + kvn.hook("outputs.log") + "; stats: " + kvn.hook("outputs.stats"));
}
function stats() { return JSON.parse(kvn.hook("outputs.stats")); }
function logHas(text) { return kvn.hook("outputs.log").indexOf(text) >= 0; }

var rtmp = JSON.parse(kvn.readFile("peers.json")).rtmp.url;
var small = {width: 640, height: 360, videoKbps: 800, audioKbps: 96, source: "Output", format: "H264",
             profile: "Baseline", preset: "ultrafast", channels: "Master", aspect: "Original"};
var vertical = {width: 1080, height: 1920, videoKbps: 1500, audioKbps: 96, source: "Output", format: "H264",
                profile: "Main", preset: "ultrafast", channels: "Master", aspect: "Vertical (9:16)"};
kvn.updateSettings(JSON.stringify({
    display: {outputSize: "1920x1080", frameRate: "NTSC 29.97p"},
    streaming: {selectedProfile: 0, profiles: [{name: "Test", quality: {keyframe: "1", threads: 2},
                                                qualities: [small, small, vertical]}]}
}));
var show = kvn.addInput("Image", JSON.stringify({path: kvn.readFile("work-folder.txt") + "/show.png"}));
expectEqual(kvn.exec("Cut", show), "", "the cut to the show picture");
waitFor(function () { var rgb = kvn.outputPixels("960,540").split(",").map(Number); return rgb[1] > 200 && rgb[2] < 50; },
        20000, "the show picture on air");

function destination(url, key, quality) {
    return {destination: "Custom RTMP Server", url: url, key: key, quality: quality, useStream1Quality: false,
            hwEncoder: false};
}
kvn.updateState(JSON.stringify({streamingDestinations: [
    destination(rtmp, "one", "Test"), destination(rtmp, "two", "Test"),
    destination("vertical.ts", "", "Test vertical"),
    {destination: "None"}, {destination: "None"}]}));

expectEqual(kvn.exec("StartStreaming"), "", "the start of every stream");
waitFor(function () {
    var s = stats();
    return s.length === 2 && s[0].sinks.length === 2 && s[0].sinks[0].status === "Running"
        && s[0].sinks[1].status === "Running" && s[1].sinks[0].status === "Running" && s[1].frames > 30;
}, 30000, "two sessions, the first with two running sinks");
var s = stats();
expectEqual(s[0].kind + " " + s[0].name, "stream Stream 1", "the shared session");
expectEqual(JSON.stringify(s[0].sinks.map(function (k) { return [k.tag, k.label, k.target]; })),
            JSON.stringify([[0, "Stream 1", rtmp + "/****"], [1, "Stream 2", rtmp + "/****"]]), "its sinks");
expectEqual(s[1].resolution, "1080x1920", "the vertical stream's size");
expectEqual(s[1].sinks[0].lossPct, -1, "no SRT figures for a file");
expectEqual(logHas("Stream 2: streaming to " + rtmp + "/**** (shared encoder)"), true, "the shared start line");

expectEqual(kvn.exec("StartStreaming", "", "0"), "", "starting a running stream again");
expectEqual(kvn.exec("StopStreaming", "", "1"), "", "the stop of Stream 2");
waitFor(function () { return logHas("Stream 2 stopped"); }, 5000, "the stop line of Stream 2");
kvn.sleep(2000);
s = stats();
expectEqual(s.length, 2, "streams 1 and 3 go on");
expectEqual(JSON.stringify(s[0].sinks.map(function (k) { return [k.tag, k.status]; })), '[[0,"Running"]]',
            "Stream 1 alone in the shared session, still running");
expectEqual(kvn.exec("StopStreaming"), "", "the stop of every stream");
waitFor(function () { return (kvn.hook("outputs.log").match(/ finished: /g) || []).length >= 2; }, 15000,
        "both sessions finished");
kvn.log("expect-media vertical.ts stream:v:0:width=1080");
kvn.log("expect-media vertical.ts stream:v:0:height=1920");
"stream_shared ok";
