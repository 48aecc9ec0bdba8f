// Streams 1 and 2 share one encoder; Stream 2's server hangs
// (stream_shared_lag.peers.sh stops it), so its sink falls behind and
// drops what it cannot send while Stream 1's goes on. The figures are each
// destination's own: the Streaming window's rows, the STREAM clock's count
// (the worse destination's) and the stop, which names Stream 2 for its
// drops and Stream 1 for no more than the encoder they share lost.
function stats() { return JSON.parse(kvn.hook("outputs.stats")); }
function toasts() { return JSON.parse(kvn.hook("toasts", "shown")).map(function (t) { return t.text || t; }); }
var peers = JSON.parse(kvn.readFile("test-peers.json"));
// Constant bit rate (its filler too) at 6 Mbit/s: the stalled server's
// socket fills within seconds.
var quality = {width: 640, height: 360, videoKbps: 6000, audioKbps: 96, preset: "ultrafast", threads: 2};
kvn.updateSettings(JSON.stringify({
    display: {outputSize: "640x360", frameRate: "PAL 25p"},
    streaming: {selectedProfile: 0, profiles: [{name: "Test", quality: {width: 640, height: 360, videoKbps: 6000,
        audioKbps: 96, preset: "ultrafast", threads: 2, networkBuffer: 2, strictCbr: true}, qualities: [quality, quality]}]}
}));
expectEqual(kvn.exec("Cut", kvn.addInput("Colour", '{"colour":"#306090"}')), "", "the colour on air");
function destination(url, key) {
    return {destination: "Custom RTMP Server", url: url, key: key, quality: "Test", useStream1Quality: false, hwEncoder: false};
}
kvn.updateState(JSON.stringify({streamingDestinations: [destination(peers.steady, "one"), destination(peers.frozen, "two"),
                                                        {destination: "None"}, {destination: "None"}, {destination: "None"}]}));
expectEqual(kvn.exec("StartStreaming"), "", "the start");
waitFor(function () { var s = stats(); return s.length === 1 && s[0].sinks.length === 2 && s[0].sinks.every(function (k) {
    return k.status === "Running"; }); }, "one encoder, both destinations connected", 20000);
kvn.sleep(2000);
kvn.writeFile("freeze", "now");
waitFor(function () { return kvn.fileExists("frozen"); }, "Stream 2's server stopped");
function sink(tag) { return stats()[0].sinks.filter(function (k) { return k.tag === tag; })[0]; }
waitFor(function () { return sink(1).dropped >= 50; }, "Stream 2 dropping", 30000);
var session = stats()[0];
kvn.log("the session: " + JSON.stringify(session));
expectEqual(sink(0).dropped, 0, "Stream 1's sink lost nothing");
kvn.openDialog("streaming");
var W = "Streaming Settings";
waitFor(function () { return kvn.windows().split("|").indexOf(W) >= 0; }, "the Streaming Settings window");
function row(n) { return kvn.widgetProperty(W, "streamStatus" + n, "text").replace(/<[^>]*>/g, ""); }
waitFor(function () { return /dropped \d+/.test(row(2)); }, "Stream 2's row with its drops: " + row(2));
var rows = [row(1), row(2)];
kvn.log("rows: " + rows.join(" | "));
var one = /dropped (\d+)/.exec(rows[0]), two = Number(/dropped (\d+)/.exec(rows[1])[1]);
expectTrue(!one || Number(one[1]) < two, "Stream 1's row drops less than Stream 2's: " + rows.join(" | "));
kvn.closeWindows();
var clock = "";
waitFor(function () { clock = kvn.widgetProperty("", "statusStream", "text"); return / \d+ OF \d+ FRAMES DROPPED/.test(clock); },
        "the STREAM clock with the worse destination's drops", 5000);
kvn.log("the STREAM clock: " + clock);
expectEqual(kvn.exec("StopStreaming"), "", "the stop");
waitFor(function () { return stats().length === 0; }, "the session's end", 30000);
waitFor(function () { return toasts().some(function (t) { return /^Streaming stopped: /.test(t); }); },
        "the stop's toast: " + toasts().join(" | "), 10000);
var stopped = toasts().filter(function (t) { return /^Streaming stopped: /.test(t); })[0];
kvn.log("the stop: " + stopped);
// Stream 2 for its drops; Stream 1 only for the shared encoder's own, which
// a busy machine makes (fewer than Stream 2 lost besides).
var parts = /^Streaming stopped: (.*)$/.exec(stopped)[1].split("; ").map(function (part) {
    var m = /^Stream (\d): (\d+) of \d+ frames dropped \([^)]*\)$/.exec(part);
    expectTrue(m !== null, "a stream's drops: " + part);
    return [Number(m[1]), Number(m[2])];
});
var second = parts.filter(function (p) { return p[0] === 2; });
expectEqual(second.length, 1, "the stop names Stream 2 for its drops: " + stopped);
expectTrue(parts.every(function (p) { return p[0] === 2 || (p[0] === 1 && p[1] < second[0][1]); }),
           "Stream 1 named only for fewer drops than Stream 2's: " + stopped);
"shared lag ok";
