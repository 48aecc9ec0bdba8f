// External 2 as MPEG-TS over UDP to 127.0.0.1:5001 (ffmpeg receives it into
// got.ts, external.peers.sh): 640x360 at 25 fps, red, then Output 2 follows
// the Preview (blue) without a restart; the refusals and the empty start
// first. external.check.sh judges got.ts.
function waitFor(test, ms, what) {
    for (var waited = 0; waited < ms; waited += 100) {
        if (test())
            return;
        kvn.sleep(100);
    }
    throw new Error("timed out: " + what + "; log: " + kvn.hook("outputs.log") + "; stats: " + kvn.hook("outputs.stats"));
}
function externals() {
    return JSON.parse(kvn.hook("outputs.stats")).filter(function (s) { return s.kind === "external"; });
}
function status() { return JSON.parse(kvn.hook("outputs.status")); }
function logHas(text) { return kvn.hook("outputs.log").indexOf(text) >= 0; }
function setExternal2(patch) {
    var list = JSON.parse(kvn.settings()).external.outputs;
    for (var key in patch)
        list[1][key] = patch[key];
    kvn.updateSettings(JSON.stringify({external: {outputs: list}}));
}

kvn.updateSettings(JSON.stringify({display: {outputSize: "1280x720", frameRate: "NTSC 29.97p"}}));
var red = kvn.addInput("Colour", '{"colour":"#FF0000"}');
var blue = kvn.addInput("Colour", '{"colour":"#0000FF"}');
expectEqual(kvn.exec("Cut", red), "", "the cut to red");
expectEqual(kvn.exec("PreviewInput", blue), "", "blue in Preview");

// Nothing enabled: a hint, and it counts as started.
var none = JSON.parse(kvn.settings()).external.outputs.map(function (o) { o.videoStreaming = false; return o; });
kvn.updateSettings(JSON.stringify({external: {outputs: none}}));
expectEqual(kvn.exec("StartExternal"), "", "the empty start");
if (!logHas("External: no tab plays anything ("))
    throw new Error("no hint line: " + kvn.hook("outputs.log"));
expectEqual(status().external, true, "external after the empty start");
expectEqual(kvn.exec("StopExternal"), "", "its stop");
expectEqual(status().external, false, "external after the stop");

// A renderer no provider claims fails the start and leaves nothing running.
setExternal2({renderer: true, device: "X", udp: true});
expectEqual(kvn.exec("StartExternal"), "External 2: device not available: X", "a missing renderer");
expectEqual(externals().length, 0, "no feed after the failure");
expectEqual(status().external, false, "external after the failure");

setExternal2({renderer: false, device: "None", udp: true, useStreaming: false, size: "640x360",
              frameRate: "PAL 25p"});
expectEqual(kvn.exec("StartExternal"), "", "the start");
expectEqual(externals().length, 1, "one feed");
expectEqual(externals()[0].name, "External 2", "its name");
expectEqual(externals()[0].resolution, "640x360", "its size");
expectEqual(status().external, true, "external while it runs");
if (kvn.hook("stateJson").indexOf('"external":true') < 0)
    throw new Error("statejson does not show external: " + kvn.hook("stateJson"));
if (!logHas("External 2: MPEG-TS to udp://127.0.0.1:5001"))
    throw new Error("no start line: " + kvn.hook("outputs.log"));
waitFor(function () { return externals()[0].frames > 50; }, 15000, "the feed runs");
var id = externals()[0].id;

expectEqual(kvn.exec("SetOutput2", "", "Preview"), "", "Output 2 to the Preview");
waitFor(function () { return logHas("External 2: External 2 now plays Preview"); }, 5000, "the now-plays line");
expectEqual(externals()[0].id, id, "the same session");
kvn.sleep(2000);

expectEqual(kvn.exec("StopExternal"), "", "the stop");
expectEqual(kvn.exec("StopExternal"), "", "a second stop");
expectEqual(externals().length, 0, "no feed after the stop");
expectEqual(status().external, false, "external after the stop");
waitFor(function () { return kvn.fileExists("got.ts"); }, 20000, "the receiver's file");
"external ok";
