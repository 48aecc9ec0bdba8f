// peers: rtmp
// A stream to a port nobody listens on, as the operator and a control
// surface see it. Only Stream 2, to the closed port: not on air anywhere
// (/api's <streaming> and /statejson's "streaming", asked by a caller of the
// web port from outside, stream_refused.peers.sh; the program's own
// status), the top bar's STREAM indicator in its trouble colour (judged in
// a grab of the main window after the run), the status line and the Output
// alert naming the refusal, one toast that says so however often the sink
// tries again, and a stop that says the stream never connected; the as-run
// log has no "Streaming Started" for it (stream_refused.check.sh). Then
// Stream 1 to the RTMP peer with Stream 2 beside it on Stream 1's encoder:
// on air once connected, each stream's log lines its own, and Stream 1's
// row in the Streaming window drops no more frames than the take has.
function toasts() { return JSON.parse(kvn.hook("toasts")).map(function (t) { return t.text; }); }
function said(text) { return toasts().concat(kvn.hook("outputs.log").split("\n")).filter(function (t) { return t.indexOf(text) >= 0; }); }
function stats() { return JSON.parse(kvn.hook("outputs.stats")); }
var asked = 0;
// What a caller of the web port finds: the body of GET <path>.
function fromOutside(what) {
    var n = ++asked;
    kvn.writeFile("ask-" + n, what);
    waitFor(function () { return kvn.fileExists("answer-" + n); }, "the answer to " + what, 20000);
    var answer = kvn.readFile("answer-" + n);
    expectTrue(/^200 /.test(answer), what + " answered " + answer.slice(0, 80));
    return answer.replace(/^\d+ [\d.]+ /, "");
}
function outsideSays() {
    var xml = /<streaming>(\w+)<\/streaming>/.exec(fromOutside("get "));
    return {api: xml ? xml[1] : "none", statejson: JSON.parse(fromOutside("path statejson")).streaming};
}

var ports = JSON.parse(kvn.readFile("test-peers.json"));
kvn.updateSettings(JSON.stringify({
    web: {enabled: true, port: ports.web},
    display: {outputSize: "320x180", frameRate: "PAL 25p"},
    streaming: {selectedProfile: 0, profiles: [{name: "Test", quality: {
        width: 320, height: 180, videoKbps: 300, audioKbps: 64, preset: "ultrafast", threads: 1}}]}
}));
var closed = JSON.parse(kvn.readFile("closed-port.json")).port;
var refusing = {destination: "Custom RTMP Server", url: "rtmp://127.0.0.1:" + closed + "/live", key: "k", quality: "Test",
                useStream1Quality: false, hwEncoder: false};
var rtmp = JSON.parse(kvn.readFile("peers.json")).rtmp.url;
var list = [{destination: "Custom RTMP Server", url: rtmp, key: "one", quality: "Test", useStream1Quality: false,
             hwEncoder: false}, refusing];
while (list.length < 5)
    list.push({destination: "None"});
kvn.updateState(JSON.stringify({streamingDestinations: list}));
kvn.exec("Cut", kvn.addInput("Colour", '{"colour":"#306090"}'));

// --- Only Stream 2, refused ---
expectEqual(kvn.exec("StartStreaming", "", "1"), "", "Stream 2's start");
// Two attempts more (3 s apart) after the first refusal: still one toast.
waitFor(function () { var s = stats(); return s.length === 1 && s[0].sinks.length === 1 && s[0].sinks[0].reconnects >= 2; },
        "two retries", 20000);
var status = JSON.parse(kvn.hook("outputs.status"));
expectEqual(status.streaming[1], false, "on air");
expectEqual(status.streamingDown[1], true, "running without its connection");
expectEqual(outsideSays(), {api: "False", statejson: false}, "/api and /statejson while it cannot connect");
expectEqual(said("Stream 2 cannot connect: Connection refused").length, 2, "one toast and one log line");
expectEqual(said("the connection is lost").length, 0, "never connected, never lost");
expectEqual(said("Stream 1").length, 0, "nothing said of Stream 1, which does not run");
waitFor(function () { return kvn.alert() === "STREAM 2: CONNECTION REFUSED"; }, "the alert: " + kvn.alert());
var clock = kvn.widgetProperty("", "statusStream", "text");
expectTrue(/^STREAM CONNECTION REFUSED( |$)/.test(clock), "the status line, with no clock of time on air: " + clock);
expectEqual(kvn.widgetProperty("", "indicatorSTREAM", "toolTip"),
            "Streaming: no connection on Stream 2 (Connection refused), reconnecting", "the indicator's tip");
expectTrue(kvn.widgetProperty("", "indicatorSTREAM", "live") !== "true", "the indicator not on air");
expectTrue(kvn.widgetProperty("", "streamButton", "live") !== "true", "the Stream button not on air");
expectEqual(kvn.widgetProperty("", "streamButton", "warn"), "true", "the Stream button warns");
var indicator = rectOf("", "indicatorSTREAM");
expectTrue(kvn.snapshotWindow("", "refused.png"), "the main window's grab");
kvn.log("expect-colour refused.png " + [indicator.x, indicator.y, indicator.w, indicator.h].join(",") + " #E8C000 24");
var line = rectOf("", "statusStream");
kvn.log("expect-colour refused.png " + [line.x, line.y, line.w, line.h].join(",") + " #FFC000 40");
kvn.log("expect-text refused.png " + [line.x, line.y, line.w, line.h].join(",") + " CONNECTION REFUSED");

expectEqual(kvn.exec("StopStreaming"), "", "the stop");
waitFor(function () { return said("Streaming stopped: ").length > 0; }, "the stop's toast: " + toasts().join(" | "));
expectEqual(said("Streaming stopped: ")[0], "Streaming stopped: Stream 2 never connected (Connection refused)",
            "the stop says it never connected");
expectEqual(kvn.alert(), "", "no alert once stopped");
waitFor(function () { return stats().length === 0; }, "the session's end");
kvn.log("first part over");

// --- Stream 1 connects, Stream 2 refused beside it on one encoder ---
expectEqual(kvn.exec("StartStreaming"), "", "both streams' start");
waitFor(function () {
    var s = stats();
    return s.length === 1 && s[0].sinks.length === 2 && s[0].sinks.some(function (k) { return k.tag === 1 && k.reconnects >= 2; });
}, "one encoder, and Stream 2's two retries: " + JSON.stringify(stats()), 20000);
waitFor(function () { return JSON.parse(kvn.hook("outputs.status")).streaming[0] === true; }, "Stream 1 on air", 10000);
expectEqual(outsideSays(), {api: "True", statejson: true}, "/api and /statejson with Stream 1 on air");
var lines = kvn.hook("outputs.log").split("\n").filter(function (l) { return l.indexOf(":" + closed + "/") >= 0; });
kvn.log("the refused address's lines: " + lines.join(" | "));
expectTrue(lines.length >= 3, "Stream 2's lines: " + lines.join(" | "));
lines.forEach(function (l) {
    expectTrue(/ Stream 2[: ]/.test(l) && l.indexOf("Stream 1") < 0, "a line of Stream 2's address names Stream 2: " + l);
});
// The Streaming window's row of Stream 1: its own drops, within its frames.
kvn.openDialog("streaming");
var W = "Streaming Settings";
waitFor(function () { return kvn.windows().split("|").indexOf(W) >= 0; }, "the Streaming Settings window");
var row = "";
waitFor(function () { row = kvn.widgetProperty(W, "streamStatus1", "text").replace(/<[^>]*>/g, ""); return /On air/.test(row); },
        "Stream 1's row on air: " + row);
var session = stats()[0];
var dropped = /dropped (\d+)/.exec(row);
expectTrue(!dropped || Number(dropped[1]) <= session.frames, "Stream 1's row: " + row + " of " + session.frames + " frames");
kvn.closeWindows();
expectEqual(kvn.exec("StopStreaming"), "", "the second stop");
waitFor(function () { return stats().length === 0; }, "the session's end");
"stream refused ok";
