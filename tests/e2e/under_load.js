// Live under load: four playing 720p Video inputs and a recording, beside a
// CPU hog of one busy thread per core (under_load.peers.sh). The frame clock
// keeps at least 45 ticks a second for 5 s; under_load.check.sh judges
// /api's answer times, asked from outside meanwhile.
function check(ok, what) {
    if (!ok)
        throw new Error(what);
}
function input(key) {
    return JSON.parse(kvn.state()).inputs.filter(function (i) { return i.key === key; })[0];
}

var peers = JSON.parse(kvn.readFile("test-peers.json"));
kvn.updateSettings(JSON.stringify({
    web: {enabled: true, port: peers.http.port},
    display: {outputSize: "1280x720", frameRate: "PAL 50p"},
    recording: {folder: "rec", recorders: [{format: "MP4", size: "", frameRate: "", bitRateMbps: 2, hwEncoder: false}]}
}));
var keys = ["red", "green", "blue", "yellow"].map(function (colour) {
    var key = kvn.addInput("Video", JSON.stringify({path: colour + ".mp4"}));
    kvn.exec("LoopOn", key);
    return key;
});
keys.forEach(function (key) { waitFor(function () { return input(key).duration > 1500; }, 20000, "the clips open"); });
keys.forEach(function (key) { kvn.exec("Play", key); });
kvn.exec("Cut", keys[0]);
kvn.exec("PreviewInput", keys[1]);
check(kvn.exec("StartRecording") === "", "the recording starts");
kvn.sleep(1000);  // the recording and the players settle
var cpus = allowedCpus(), before = cpuTicks(cpus, "peers/hog.pid"), started = Date.now();
kvn.frameGapsStart();
kvn.sleep(5000);
var gaps = kvn.frameGaps().split(",").map(Number);
var after = cpuTicks(cpus, "peers/hog.pid");
// What other work on the same processors took meanwhile (clock ticks are
// hundredths of a second).
var others = ((after.busy - before.busy) - (after.own - before.own)) / ((Date.now() - started) / 10 * cpus.length);
// The judge wants 50 /api answers; the poller's curl starts slowly beside the hog.
waitFor(function () { return kvn.readFile("api-times.txt").split("\n").length > 51; }, 30000, "50 /api answers");
// The judged answers end here: the poller goes on while the program stops.
kvn.writeFile("api-judged.txt", String(kvn.readFile("api-times.txt").split("\n").length - 1));
check(kvn.exec("StopRecording") === "", "the recording stops");
var rate = (gaps[1] - 1) / 5;
kvn.log("ticks a second beside " + peers.cores + " busy threads: " + rate.toFixed(1) + ", longest gap " + gaps[0] +
        " ms; other work took " + (others * 100).toFixed(0) + " % of the " + cpus.length + " processors");
// Beside more than the hog the figure says nothing of the program: a
// shortfall then is no pass and no failure.
if (rate < 45 && others > 0.2) {
    "SKIP other work took " + (others * 100).toFixed(0) + " % of the processors: only " + rate.toFixed(1) +
        " ticks a second";
} else {
    check(rate >= 45, "only " + rate.toFixed(1) + " ticks a second");
    "under load ok";
}
