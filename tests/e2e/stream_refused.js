// A stream to a port nobody listens on, as the operator sees it: the top
// bar's STREAM indicator in its trouble colour (judged in a grab of the
// main window after the run), the status line and the Output alert naming
// the refusal, one toast that says so however often the sink tries again,
// and a stop that says the stream never connected.
function toasts() { return JSON.parse(kvn.hook("toasts")).map(function (t) { return t.text; }); }
function said(text) { return toasts().concat(kvn.hook("outputs.log").split("\n")).filter(function (t) { return t.indexOf(text) >= 0; }); }
function stats() { return JSON.parse(kvn.hook("outputs.stats")); }

kvn.updateSettings(JSON.stringify({
    display: {outputSize: "320x180", frameRate: "PAL 25p"},
    streaming: {selectedProfile: 0, profiles: [{name: "Test", quality: {
        width: 320, height: 180, videoKbps: 300, audioKbps: 64, preset: "ultrafast", threads: 1}}]}
}));
var closed = JSON.parse(kvn.readFile("closed-port.json")).port;
var list = [{destination: "Custom RTMP Server", url: "rtmp://127.0.0.1:" + closed + "/live", key: "k", quality: "Test",
             useStream1Quality: false, hwEncoder: false}];
while (list.length < 5)
    list.push({destination: "None"});
kvn.updateState(JSON.stringify({streamingDestinations: list}));
kvn.exec("Cut", kvn.addInput("Colour", '{"colour":"#306090"}'));

expectEqual(kvn.exec("StartStreaming"), "", "the start");
// Two attempts more (3 s apart) after the first refusal: still one toast.
waitFor(function () { var s = stats(); return s.length === 1 && s[0].sinks.length === 1 && s[0].sinks[0].reconnects >= 2; },
        "two retries", 20000);
var status = JSON.parse(kvn.hook("outputs.status"));
expectEqual(status.streaming[0], true, "streaming");
expectEqual(status.streamingDown[0], true, "down");
expectEqual(said("Stream 1 cannot connect: Connection refused").length, 2, "one toast and one log line");
expectEqual(said("the connection is lost").length, 0, "never connected, never lost");
waitFor(function () { return kvn.alert() === "STREAM 1: CONNECTION REFUSED"; }, "the alert: " + kvn.alert());
var clock = kvn.widgetProperty("", "statusStream", "text");
expectTrue(/^STREAM 00:00:\d\d  CONNECTION REFUSED( |$)/.test(clock), "the status line: " + clock);
expectEqual(kvn.widgetProperty("", "indicatorSTREAM", "toolTip"),
            "Streaming: no connection on Stream 1 (Connection refused), reconnecting", "the indicator's tip");
var indicator = rectOf("", "indicatorSTREAM");
expectTrue(kvn.snapshotWindow("", "refused.png"), "the main window's grab");
kvn.log("expect-colour refused.png " + [indicator.x, indicator.y, indicator.w, indicator.h].join(",") + " #E8C000 24");
var line = rectOf("", "statusStream");
kvn.log("expect-colour refused.png " + [line.x, line.y, line.w, line.h].join(",") + " #FFC000 40");
kvn.log("expect-text refused.png " + [line.x, line.y, line.w, line.h].join(",") + " CONNECTION REFUSED");

expectEqual(kvn.exec("StopStreaming"), "", "the stop");
waitFor(function () { return said("Streaming stopped: ").length > 0; }, "the stop's toast: " + toasts().join(" | "));
expectEqual(said("Streaming stopped: ")[0], "Streaming stopped: Stream 1 never connected (Connection refused)",
            "the stop says it never connected");
expectEqual(kvn.alert(), "", "no alert once stopped");
"stream refused ok";
