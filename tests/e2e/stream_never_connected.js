// Streams that have not connected are not on air, as the operator sees it:
// Stream 1 to the nginx peer, Stream 2 to a port that never answers
// (stream_never_connected.peers.sh) and Stream 3 to a closed one. The
// Streaming Settings footer, each row, the top bar's STREAM badge and the
// status line say on air only once a stream connected, connecting before,
// and cannot connect once refused; at the stop the log has a "finished"
// line with counts only for the stream that went out.
// peers: rtmp
var rtmp = JSON.parse(kvn.readFile("peers.json")).rtmp.url;
var ports = JSON.parse(kvn.readFile("test-peers.json"));
var W = "Streaming Settings";
function quality(kbps) {
    return {width: 320, height: 180, videoKbps: kbps, audioKbps: 64, preset: "ultrafast", threads: 1,
            source: "Output", format: "H264", profile: "Baseline", channels: "Master", aspect: "Original"};
}
// A quality of its own for each: three sessions, not one shared encoder.
kvn.updateSettings(JSON.stringify({
    display: {outputSize: "320x180", frameRate: "PAL 25p"},
    streaming: {selectedProfile: 0, profiles: [{name: "Test", quality: quality(300),
                                                qualities: [quality(300), quality(310), quality(320)]}]}
}));
function destination(url, key) {
    return {destination: "Custom RTMP Server", url: url, key: key, quality: "", useStream1Quality: false,
            hwEncoder: false};
}
kvn.updateState(JSON.stringify({streamingDestinations: [
    destination(rtmp, "one"), destination("rtmp://127.0.0.1:" + ports.silent + "/live", "two"),
    destination("rtmp://127.0.0.1:" + ports.closed + "/live", "three"), {destination: "None"}, {destination: "None"}]}));
kvn.exec("Cut", kvn.addInput("Colour", '{"colour":"#306090"}'));
kvn.openDialog("streaming");
waitFor(function () { return kvn.windows().split("|").indexOf(W) >= 0; }, "the Streaming Settings window");

function plain(html) { return html.replace(/<[^>]*>/g, ""); }
function footer() { return plain(kvn.widgetProperty(W, "streamsLive", "text")); }
function row(n) { return plain(kvn.widgetProperty(W, "streamStatus" + n, "text")); }
function badge() {
    return {warn: kvn.widgetProperty("", "indicatorSTREAM", "warn") === "true",
            live: kvn.widgetProperty("", "indicatorSTREAM", "live") === "true",
            tip: kvn.widgetProperty("", "indicatorSTREAM", "toolTip")};
}
function line() { return kvn.widgetProperty("", "statusStream", "text"); }
function looks() { return JSON.stringify({footer: footer(), rows: [row(1), row(2), row(3)], badge: badge(), line: line()}); }
function logged() { return kvn.hook("outputs.log"); }

// --- Stream 1 connects: on air ---
expectEqual(kvn.exec("StartStreaming", "", "0"), "", "Stream 1's start");
waitFor(function () { return /^● On air /.test(row(1)); }, 20000, "Stream 1 on air: " + looks());
eventually(function () {
    expectTrue(/^3 streams set up, 1 on air: /.test(footer()), "the footer: " + footer());
    var b = badge();
    expectTrue(b.live && !b.warn && b.tip === "Streaming", "a healthy badge: " + JSON.stringify(b));
});

// --- Stream 2 never answers: connecting, never on air ---
expectEqual(kvn.exec("StartStreaming", "", "1"), "", "Stream 2's start");
eventually(function () {
    expectEqual(row(2), "● Connecting…", "row 2");
    expectTrue(/^3 streams set up, 1 on air, 1 connecting: /.test(footer()), "the footer: " + footer());
    var b = badge();
    expectTrue(b.warn && !b.live && b.tip === "Streaming: connecting Stream 2", "the badge: " + JSON.stringify(b));
    // Stream 1's clock, Stream 2 connecting, and Stream 1's drops where a
    // busy machine made some.
    expectTrue(/^STREAM \d\d:\d\d:\d\d  CONNECTING(  \d+ OF \d+ FRAMES DROPPED \([^)]*\))?$/.test(line()),
               "the status line: " + line());
});
kvn.log("connecting: " + looks());

// --- Stream 3 is refused: cannot connect ---
expectEqual(kvn.exec("StartStreaming", "", "2"), "", "Stream 3's start");
eventually(function () {
    expectEqual(row(3), "● Cannot connect: Connection refused, trying again", "row 3");
    expectTrue(/^3 streams set up, 1 on air, 1 connecting, 1 cannot connect: /.test(footer()), "the footer: " + footer());
    var b = badge();
    expectTrue(b.warn && !b.live, "the badge warns: " + JSON.stringify(b));
    expectEqual(b.tip, "Streaming: connecting Stream 2; no connection on Stream 3 (Connection refused), reconnecting",
                "the badge's tip");
});
kvn.log("refused: " + looks());
expectEqual(row(2), "● Connecting…", "Stream 2 still connecting");
expectTrue(/^● On air /.test(row(1)), "Stream 1 still on air: " + row(1));
var frames = JSON.parse(kvn.hook("outputs.stats")).map(function (s) { return s.name + " " + s.frames; });
kvn.log("sessions: " + frames.join(", "));

// --- The stop: "finished" only for the stream that went out ---
expectEqual(kvn.exec("StopStreaming"), "", "the stop");
waitFor(function () { return /Stream 3 never connected \(Connection refused\)/.test(logged()) && /Stream 2 never connected/.test(logged())
                             && /Stream 1 finished: /.test(logged()); }, 20000, "every stream's end: " + logged());
kvn.log("log: " + logged().replace(/\n/g, " | "));
expectTrue(/Stream 1 finished: rtmp:\/\/127\.0\.0\.1:\d+\/live\/\*\*\*\* \(\d\d:\d\d:\d\d, \d+ frames, \d+ dropped/.test(logged()),
           "Stream 1's finished line with its counts");
expectEqual(/Stream [23] finished/.test(logged()), false, "a finished line for a stream that never connected");
eventually(function () {
    expectEqual(footer().indexOf(" on air") < 0 && footer().indexOf("connect") < 0, true, "the footer once stopped: " + footer());
    expectEqual(row(2).indexOf("Off"), 0, "row 2 off: " + row(2));
});
kvn.closeWindows();
"stream never connected ok";
