// Live under load: four playing 720p Video inputs and a recording, beside a
// CPU hog of one busy thread per core (under_load.peers.sh). The frame clock
// keeps at least 45 ticks a second for 10 s; under_load.check.sh judges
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
keys.forEach(function (key) { waitFor(function () { return input(key).duration > 5000; }, 20000, "the clips open"); });
keys.forEach(function (key) { kvn.exec("Play", key); });
kvn.exec("Cut", keys[0]);
kvn.exec("PreviewInput", keys[1]);
check(kvn.exec("StartRecording") === "", "the recording starts");
kvn.sleep(1000);  // the recording and the players settle
kvn.frameGapsStart();
kvn.sleep(10000);
var gaps = kvn.frameGaps().split(",").map(Number);
// The judge wants 50 /api answers; the poller's curl starts slowly beside the hog.
waitFor(function () { return kvn.readFile("api-times.txt").split("\n").length > 51; }, 30000, "50 /api answers");
check(kvn.exec("StopRecording") === "", "the recording stops");
var rate = (gaps[1] - 1) / 10;
kvn.log("ticks a second beside " + peers.cores + " busy threads: " + rate.toFixed(1) + ", longest gap " + gaps[0] + " ms");
check(rate >= 45, "only " + rate.toFixed(1) + " ticks a second");
"under load ok";
