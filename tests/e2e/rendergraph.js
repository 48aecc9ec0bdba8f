// The Render Graph from outside: curl (rendergraph.peers.sh) asks the
// program's HTTP server (a free port) for /rendergraph after 10 s at 29.97p:
// every summary key, about 300 frames, the budget, the frame list on
// request; a 300 ms render stall makes late frames and a blocked GUI thread
// flywheel frames; "RenderGraphShowHide" opens and closes the window, whose
// snapshot shows bars, lanes and the budget line (rendergraph.check.sh).

var requests = 0;
// The raw answer of curl for /rendergraph with `query` ("none": no query).
function fetchRaw(query) {
    requests += 1;
    var n = requests;
    kvn.hook("snapshotPng", "req-" + n + "-" + query + ".png");
    waitFor(function () { return kvn.fileExists("resp-" + n + ".json"); }, 30000, "curl's answer " + n);
    var text = kvn.readFile("resp-" + n + ".json");
    expectTrue(text.indexOf("curl failed") !== 0, "curl for " + query + ": " + text);
    return text;
}
function fetch(query) { return JSON.parse(fetchRaw(query)); }
// The first answer for `query` that passes `ready`, asked again while the
// time slept stays within `ms` (the wait a fixed pause gave before); the
// last answer when none did, for the checks to judge.
function fetchWhen(query, ready, ms) {
    var answer = fetch(query);
    for (var slept = 0; !ready(answer) && slept < ms; slept += 100) {
        kvn.sleep(100);
        answer = fetch(query);
    }
    return answer;
}

var port = JSON.parse(kvn.readFile("test-peers.json")).http.port;
kvn.updateSettings(JSON.stringify({
    display: {outputSize: "640x360", frameRate: "NTSC 29.97p"},
    web: {enabled: true, port: port}
}));
var red = kvn.addInput("Colour", '{"colour":"#FF0000"}');
expectEqual(kvn.exec("Cut", red), "", "the cut to red");
kvn.sleep(10500);

var keys = ["open", "fps", "renderMs", "jitterMs", "budgetMs", "frames", "late", "missing", "flywheel",
            "overBudget", "dropped", "noPicture", "avgMs", "maxMs", "maxIntervalMs"];
var summary = fetch("none");
keys.forEach(function (key) { expectTrue(typeof summary[key] === (key === "open" ? "boolean" : "number"),
                                         "the key " + key + " in " + JSON.stringify(summary)); });
kvn.log("rendergraph summary: " + JSON.stringify(summary));
expectTrue(summary.frames >= 270 && summary.frames <= 305, "about 300 frames in 10 s: " + summary.frames);
expectEqual(summary.budgetMs, 33.4, "the budget at 29.97p");
expectEqual(summary.open, false, "the window never opened");
expectEqual(summary.frameList, undefined, "no frame list without \"frames\"");
expectEqual(fetch("frames=0").frameList, undefined, "no frame list for frames=0");
expectTrue(Array.isArray(fetch("frames=").frameList), "a frame list for an empty \"frames\"");

var raw = fetchRaw("frames=1");
var list = JSON.parse(raw).frameList;
expectTrue(list.length >= 270, "the frame list holds the frames: " + list.length);
for (var i = 1; i < list.length; ++i) {
    expectEqual(list[i].n, list[i - 1].n + 1, "frame numbers one apart at " + i);
    expectTrue(list[i].t > list[i - 1].t && list[i].t < 0, "t negative and rising at " + i);
}
var order = '{"t":-?[0-9.]+,"n":[0-9]+,"render":[0-9.]+,"hooks":[0-9.]+,"other":[0-9.]+,"interval":-?[0-9.]+,' +
            '"budget":[0-9.]+,"planAge":-?[0-9.]+,"pictureWait":-?[0-9.]+,"dropped":[0-9]+,"flags":[0-9]+}';
expectTrue(new RegExp('"frameList":\\[' + order + '(,' + order + ')*\\]').test(raw), "the frames' keys in order");

// One render 300 ms late: frames missing on the outputs as the intervals say.
kvn.stallRender(300);
var stalled = fetchWhen("frames=1", function (a) { return a.late >= 1 && a.maxIntervalMs >= 300; }, 1000);
expectTrue(stalled.late >= 1, "a late frame after the stall: " + JSON.stringify(stalled));
var missing = 0;
var late = 0;
stalled.frameList.forEach(function (f) {
    if (f.interval > 1.5 * f.budget) {
        late += 1;
        missing += Math.max(Math.round(f.interval / f.budget) - 1, 1);
    }
});
expectEqual(stalled.late, late, "late frames as the frame list's intervals say");
expectEqual(stalled.missing, missing, "missing frames as the frame list's intervals say");
expectTrue(stalled.maxIntervalMs >= 300, "the stall's interval: " + stalled.maxIntervalMs);

// The GUI thread busy for 200 ms: the renderer goes on with flywheel frames.
kvn.blockGui(200);
var blocked = fetchWhen("none", function (a) { return a.flywheel > 0; }, 500);
expectTrue(blocked.flywheel > 0, "flywheel frames while the GUI thread was blocked: " + JSON.stringify(blocked));

expectEqual(kvn.exec("RenderGraphShowHide"), "", "RenderGraphShowHide opens");
// The snapshot is taken once the graph has painted.
try {
    waitFor(function () { return Number(kvn.widgetProperty("Render Graph", "renderGraphView", "paints")) > 0; }, 600,
            "the graph's first paint");
} catch (e) {}
expectEqual(fetchWhen("none", function (a) { return a.open; }, 600).open, true, "the window is open");
var view = kvn.widgetRect("Render Graph", "kvn::GraphView");
expectTrue(/^\d+,\d+,\d+,\d+$/.test(view), "the graph's rectangle: " + view);
expectTrue(kvn.snapshotWindow("Render Graph", "rendergraph.png"), "the window's snapshot");
kvn.log("rendergraph-view rendergraph.png " + view);
expectTrue(Number(kvn.widgetProperty("Render Graph", "renderGraphView", "paints")) > 0, "the graph painted");
expectEqual(kvn.exec("RenderGraphShowHide"), "", "RenderGraphShowHide closes");
expectEqual(fetchWhen("none", function (a) { return !a.open; }, 200).open, false, "the window is closed");
"rendergraph ok";
