// Bodies nested far past the JSON reader's 512 levels, posted from outside
// (deep_json.peers.sh): a call join of 300,000 brackets, a macros import
// of 100,000 levels and a telestrator drawing of 300,000. Each gets a clear
// refusal at once, the program lives on, and the frame clock keeps its
// 50 ticks a second meanwhile (the GUI thread's own time).
var peers = JSON.parse(kvn.readFile("test-peers.json"));
kvn.updateSettings(JSON.stringify({web: {enabled: true, port: peers.http, callPort: peers.call, telestrator: true}}));
function logText() { return kvn.readFile("data/logs/kavren.log"); }
waitFor(function () { return logText().indexOf(":" + peers.call + "/call") >= 0; }, "the call server on its port", 20000);
kvn.addInput("VideoCall", JSON.stringify({call: {password: "s3cret"}}));
kvn.addInput("Telestrator");

var posts = 0;
function post(url, file) {
    var n = ++posts;
    kvn.writeFile("post-" + n + ".req", url + " " + file);
    waitFor(function () { return kvn.fileExists("post-" + n + ".answer"); }, "the answer to " + url, 20000);
    var text = kvn.readFile("post-" + n + ".answer");
    var parts = /^(\d+) ([0-9.]+) ([\s\S]*)$/.exec(text);
    expectTrue(parts !== null, "an answer to " + url + ": " + text);
    kvn.log(url + ": " + text);
    return {status: Number(parts[1]), seconds: Number(parts[2]), body: parts[3]};
}

kvn.frameGapsStart();
var started = Date.now();
var join = post("https://127.0.0.1:" + peers.call + "/call/join", "deep300k.json");
expectEqual([join.status, join.body], [400, '{"error":"Bad request","ok":false}'], "the deep join");
var macros = post("http://127.0.0.1:" + peers.http + "/automation/macros", "deep100k.json");
expectEqual(macros.status, 400, "the deep macros import: " + macros.body);
expectTrue(macros.body.indexOf("nested deeper than 512 levels") >= 0, "the reason: " + macros.body);
var draw = post("http://127.0.0.1:" + peers.http + "/telestrator/draw", "deep300k.json");
expectEqual([draw.status, draw.body], [400, '{"error":"Invalid request"}'], "the deep drawing");
[join, macros, draw].forEach(function (a) { expectTrue(a.seconds < 2, "answered at once: " + a.seconds + " s"); });
kvn.sleep(1000);  // the frame clock is judged over the posts and a second after them

var gaps = kvn.frameGaps().split(",").map(Number);
var own = kvn.frameGapsOwn().split(",").map(Number);
var rate = (own[1] - 1) / (own[3] / 1000);
kvn.log("frames: " + kvn.frameGaps() + "; own " + kvn.frameGapsOwn() + ": " + rate.toFixed(1) + " a second over " +
        ((Date.now() - started) / 1000).toFixed(1) + " s");
expectTrue(rate >= 45, "the frame clock beside the deep bodies: " + rate.toFixed(1) + " ticks a second");
expectTrue(own[0] < 100, "no stall of the GUI thread's own: " + kvn.frameGapsOwn());

// Bodies of the usual depth are still taken.
var ok = post("http://127.0.0.1:" + peers.http + "/automation/macros", "macros.json");
expectEqual([ok.status, JSON.parse(ok.body).imported], [200, 1], "a macros file of the usual depth: " + ok.body);
expectEqual(JSON.parse(kvn.settings()).ext.macros.macros.length, 1, "the macro is kept");
"deep json ok";
