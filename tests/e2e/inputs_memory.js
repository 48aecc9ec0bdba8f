// Memory returns after inputs go: the program's resident memory is read,
// eight 1080p clip inputs are added, played on air and in the overlays and
// removed again; within 20 s the resident memory is back within 60 MB of
// what it was (their decoders, pictures, textures and pools freed and the
// allocator's free memory handed back).
// The software GL rasterises on the render thread: with a thread of its own
// it queues frames in scenes of its own, and keeps every scene it made while
// that thread was behind for the life of the context (on two busy cores
// 20-40 MB of the driver's, none of it the clips').
// env: LP_NUM_THREADS=0
function input(key) {
    return JSON.parse(kvn.state()).inputs.filter(function (i) { return i.key === key; })[0];
}
function residentMb() {
    var line = kvn.readFile("/proc/self/status").split("\n").filter(function (l) { return /^VmRSS:/.test(l); })[0];
    return Number(/(\d+)/.exec(line)[1]) / 1024;
}
function drawn() { return JSON.parse(kvn.route("rendergraph")).frames; }

kvn.updateSettings(JSON.stringify({display: {outputSize: "1920x1080", frameRate: "PAL 25p"}}));
var settled = drawn();
waitFor(function () { return drawn() > settled + 25; }, 20000, "the engine draws");
var before = residentMb();

var keys = [];
for (var i = 0; i < 8; ++i) {
    var key = kvn.addInput("Video", JSON.stringify({path: "clip.mp4"}));
    kvn.exec("LoopOn", key);
    keys.push(key);
}
keys.forEach(function (key) { waitFor(function () { return input(key).duration > 1000; }, 30000, "the clips open"); });
keys.forEach(function (key) { kvn.exec("Play", key); });
kvn.exec("Cut", keys[0]);
kvn.exec("PreviewInput", keys[1]);
for (var o = 1; o <= 3; ++o)
    kvn.exec("OverlayInput" + o + "In", keys[o + 1]);
keys.forEach(function (key) {
    waitFor(function () { return JSON.parse(kvn.sourceStats(key)).serial > 10; }, 30000, "every clip plays");
});
var during = residentMb();
keys.forEach(function (key) { expectEqual(kvn.exec("RemoveInput", key), "", "the removal"); });
var after = residentMb();
try {
    waitFor(function () { after = residentMb(); return after <= before + 60; }, 20000, "memory returns");
} finally {
    kvn.log("resident MB before " + before.toFixed(0) + ", with the clips " + during.toFixed(0) + ", after " +
            after.toFixed(0));
}
"inputs memory ok";
