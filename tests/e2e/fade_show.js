// cores: 2
// The fade show on two busy processors ("// cores: 2", a CPU hog of one
// busy thread on each, fade_show.peers.sh): eight colours at 720p50, a
// 500 ms Fade every 2 s. The harness watches the output as an encoder
// would (avSyncStart: its centre every frame) and lists the new pictures;
// a fade needs 25 of them. The show draws at least 10 new pictures a second
// (20 a fade), which standing pictures that are redrawn every frame, or a
// fade drawn as a branch of every effect, kept near 3. Beside more than the
// hog (other work took more than a tenth of the two processors) a shortfall
// is a SKIP.
var colours = ["#FF0000", "#00FF00", "#0000FF", "#FFFF00", "#00FFFF", "#FF00FF", "#FFFFFF", "#404040"];
var fades = 8;
kvn.updateSettings(JSON.stringify({display: {outputSize: "1280x720", frameRate: "PAL 50p"}}));
var keys = colours.map(function (colour) { return kvn.addInput("Colour", JSON.stringify({colour: colour})); });
kvn.exec("Cut", keys[0]);
waitFor(function () { return outputIs([[640, 360, colours[0]]]); }, "the first colour on air", 10000);
var cpus = allowedCpus(), before = cpuTicks(cpus, "peers/hog.pid");
expectEqual(kvn.hook("avSyncStart"), "ok", "the output watched");
var started = Date.now();
for (var i = 1; i <= fades; ++i) {
    expectEqual(kvn.execJson("Fade", JSON.stringify({Input: keys[i % colours.length], Duration: "500"})), "", "Fade " + i);
    kvn.sleep(Math.max(0, i * 2000 - (Date.now() - started)));
}
var seconds = (Date.now() - started) / 1000;
var after = cpuTicks(cpus, "peers/hog.pid");
var watched = JSON.parse(kvn.hook("avSyncResult"));
var others = ((after.busy - before.busy) - (after.own - before.own)) / (seconds * 100 * cpus.length);
var pictures = watched.changeClock.length;
var rate = pictures / seconds;
kvn.log("new pictures: " + pictures + " in " + fades + " fades over " + seconds.toFixed(1) + " s, " + rate.toFixed(1) +
        " a second (" + (pictures / fades).toFixed(1) + " a fade); " + watched.frames + " frames watched; other work took " +
        Math.round(Math.max(0, others) * 100) + " % of the " + cpus.length + " processors");
if (rate < 10 && others > 0.1) {
    "SKIP other work took " + Math.round(others * 100) + " % of the processors: " + rate.toFixed(1) + " new pictures a second";
} else {
    expectTrue(rate >= 10, "only " + rate.toFixed(1) + " new pictures a second");
    "fade show ok";
}
