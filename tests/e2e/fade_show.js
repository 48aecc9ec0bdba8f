// cores: 2
// The fade show on two busy processors ("// cores: 2", a CPU hog of one
// busy thread on each, fade_show.peers.sh): eight colours at 720p50, a
// 500 ms Fade after another. The harness watches the output as an encoder
// would (avSyncStart: its centre every frame) and lists the new pictures:
// every fade shows pictures between its two colours, not a cut, and ends
// on its new colour (how many a second it draws is bench_compositor's
// BM_CompositorStandingFade). Beside more than the hog (other work took
// more than a tenth of the two processors) a fade without one is a SKIP.
var colours = ["#FF0000", "#00FF00", "#0000FF", "#FFFF00", "#00FFFF", "#FF00FF", "#FFFFFF", "#404040"];
var fades = 8;
kvn.updateSettings(JSON.stringify({display: {outputSize: "1280x720", frameRate: "PAL 50p"}}));
var keys = colours.map(function (colour) { return kvn.addInput("Colour", JSON.stringify({colour: colour})); });
kvn.exec("Cut", keys[0]);
waitFor(function () { return outputIs([[640, 360, colours[0]]]); }, "the first colour on air", 10000);
var cpus = allowedCpus(), before = cpuTicks(cpus, "peers/hog.pid");
expectEqual(kvn.hook("avSyncStart"), "ok", "the output watched");
// Each fade once the one before has put its colour on air.
var started = Date.now(), calls = [];
for (var i = 1; i <= fades; ++i) {
    calls.push((Date.now() - started) / 1000);
    var colour = colours[i % colours.length];
    expectEqual(kvn.execJson("Fade", JSON.stringify({Input: keys[i % colours.length], Duration: "500"})), "", "Fade " + i);
    waitFor(function () { return outputIs([[640, 360, colour]]); }, "Fade " + i + "'s colour on air", 10000);
}
var seconds = (Date.now() - started) / 1000;
var after = cpuTicks(cpus, "peers/hog.pid");
var watched = JSON.parse(kvn.hook("avSyncResult"));
var others = ((after.busy - before.busy) - (after.own - before.own)) / (seconds * 100 * cpus.length);
// The new pictures of each fade: from its call to the next one's.
var perFade = calls.map(function (from, i) {
    var until = i + 1 < calls.length ? calls[i + 1] : Infinity;
    return watched.changeClock.filter(function (t) { return t >= from && t < until; }).length;
});
kvn.log("new pictures a fade: " + perFade.join(" ") + "; " + watched.frames + " frames watched; other work took " +
        Math.round(Math.max(0, others) * 100) + " % of the " + cpus.length + " processors");
// A fade's last new picture is its new colour: at least one more lies between.
var cuts = perFade.filter(function (n) { return n < 2; }).length;
if (cuts > 0 && others > 0.1) {
    "SKIP other work took " + Math.round(others * 100) + " % of the processors: " + cuts + " fades shown as cuts";
} else {
    expectEqual(cuts, 0, "fades shown as cuts (new pictures a fade: " + perFade.join(" ") + ")");
    "fade show ok";
}
