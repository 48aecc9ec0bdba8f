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

// The processors this run may use, from a list such as "0-3,8".
function allowedCpus() {
    var list = /Cpus_allowed_list:\s*(\S+)/.exec(kvn.readFile("/proc/self/status"))[1], cpus = [];
    list.split(",").forEach(function (range) {
        var ends = range.split("-").map(Number);
        for (var c = ends[0]; c <= ends[ends.length - 1]; ++c)
            cpus.push(c);
    });
    return cpus;
}
// A process's user and system time in clock ticks (0 once it is gone).
function processTicks(pid) {
    var text = kvn.readFile("/proc/" + pid + "/stat");
    if (!text)
        return 0;
    var fields = text.substring(text.lastIndexOf(")") + 2).split(" ");
    return Number(fields[11]) + Number(fields[12]);
}
// Busy clock ticks of the allowed processors, and those of this run: the
// program and the hog's workers (the children of stress-ng, hog.pid).
function cpuTicks(cpus) {
    var busy = 0;
    kvn.readFile("/proc/stat").split("\n").forEach(function (line) {
        var m = /^cpu(\d+) +(.*)/.exec(line);
        if (m && cpus.indexOf(Number(m[1])) >= 0) {
            var f = m[2].split(/ +/).map(Number);
            busy += f[0] + f[1] + f[2] + f[5] + f[6] + f[7];  // user nice system irq softirq steal
        }
    });
    var own = processTicks("self"), hog = kvn.readFile("peers/hog.pid").trim();
    kvn.readFile("/proc/" + hog + "/task/" + hog + "/children").trim().split(/ +/).forEach(function (pid) {
        if (pid)
            own += processTicks(pid);
    });
    return {busy: busy, own: own};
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
var cpus = allowedCpus(), before = cpuTicks(cpus), started = Date.now();
kvn.frameGapsStart();
kvn.sleep(5000);
var gaps = kvn.frameGaps().split(",").map(Number);
var after = cpuTicks(cpus);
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
