// Stream 1 as LiveLAN on the program's own HTTP server (a free port): ffmpeg,
// started by stream_livelan.peers.sh, plays the playlist from it, at the
// address the program shows, without an error; the playlist holds at most 6 segments of about 2 s. A second LiveLAN
// destination is refused clearly.
function waitFor(test, ms, what) {
    for (var waited = 0; waited < ms; waited += 100) {
        if (test())
            return;
        kvn.sleep(100);
    }
    throw new Error("timed out: " + what + "; log: " + kvn.hook("outputs.log") + "; stats: " + kvn.hook("outputs.stats"));
}

var port = JSON.parse(kvn.readFile("test-peers.json")).http.port;
kvn.updateSettings(JSON.stringify({
    display: {outputSize: "640x360", frameRate: "NTSC 29.97p"},
    web: {enabled: true, port: port},
    streaming: {selectedProfile: 0, profiles: [{name: "Test", quality: {
        width: 640, height: 360, videoKbps: 800, audioKbps: 96, preset: "ultrafast", threads: 2}}]}
}));
var red = kvn.addInput("Colour", '{"colour":"#FF0000"}');
expectEqual(kvn.exec("Cut", red), "", "the cut to red");
var live = {destination: "LiveLAN", quality: "Test", useStream1Quality: false, hwEncoder: false};
kvn.updateState(JSON.stringify({streamingDestinations: [live, live, {destination: "None"}]}));

expectEqual(kvn.exec("StartStreaming", "", "1"), "", "the first LiveLAN stream");
expectEqual(kvn.exec("StartStreaming", "", "0"), "LiveLAN already runs as Stream 2: only one stream can be LiveLAN",
            "a second LiveLAN stream");
var s = JSON.parse(kvn.hook("outputs.stats"));
expectEqual(JSON.stringify([s.length, s[0].kind, s[0].name, s[0].codec, s[0].source, s[0].target, s[0].resolution]),
            JSON.stringify([1, "livelan", "Stream 2 (LiveLAN)", "H264 HLS", "Output", "LiveLAN (/livelan/hls/index.m3u8)",
                            "640x360"]), "the LiveLAN session");
waitFor(function () { return (kvn.hook("outputs.log").match(/LiveLAN: HLS in (.*)/) || [])[1]; }, 1000, "the folder line");
var folder = kvn.hook("outputs.log").match(/LiveLAN: HLS in (\S*)/)[1];
expectEqual(folder.indexOf(kvn.readFile("work-folder.txt") + "/home/run/"), 0, "a folder of this user's");
kvn.sleep(15000);  // more segments than the playlist keeps
// The player asks for the address the program shows, on its web server.
kvn.writeFile("livelan-path.txt", /\((\/[^)]*)\)$/.exec(s[0].target)[1]);
kvn.hook("snapshotPng", "livelan-judge.png");
waitFor(function () { return kvn.fileExists("livelan-result.txt"); }, 30000, "the player's verdict");
var result = kvn.readFile("livelan-result.txt");
kvn.log("livelan judge: " + result.replace(/\n/g, " | "));
expectEqual(result.indexOf("exit 0\nerrors 0\n"), 0, "ffmpeg played the stream without an error");
var durations = (result.match(/#EXTINF:([0-9.]+)/g) || []).map(function (line) { return parseFloat(line.slice(8)); });
expectEqual(durations.length >= 5 && durations.length <= 6, true, "5 or 6 segments listed: " + durations);
durations.forEach(function (d) { expectEqual(d > 1.5 && d < 2.6, true, "a segment of about 2 s: " + d); });
expectEqual(kvn.exec("StopStreaming"), "", "the stop");
waitFor(function () { return kvn.hook("outputs.log").indexOf("Stream 2 (LiveLAN) finished") >= 0; }, 10000, "finished");
"stream_livelan ok";
