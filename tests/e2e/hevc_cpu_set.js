// cores: 2
// The program started on two processors (taskset) records a moving 720p50
// picture to H.264 (Recording) and HEVC (Recording 2) at once. Before the
// takes, and ten times over 2 s once both encoders have made pictures,
// hevc_cpu_set.peers.sh reads every thread's Cpus_allowed_list from /proc,
// and the check judges that each lies inside the two processors: x265's
// pools and Mesa's shader-cache threads pin themselves to the whole
// machine unless kept in.
kvn.updateSettings(JSON.stringify({
    display: {outputSize: "1280x720", frameRate: "PAL 50p"},
    recording: {folder: "rec", filenameFormat: "{0}", recorders: [
        {format: "MP4", size: "", frameRate: "", hwEncoder: false, filename: "h264"},
        {enabled: true, format: "MP4", profile: "HEVCMain", size: "", frameRate: "", hwEncoder: false, filename: "hevc"}]}
}));
var clip = kvn.addInput("Video", JSON.stringify({path: "moving.mp4"}));
waitFor(function () { return show().inputs.filter(function (i) { return i.key === clip; })[0].duration > 1000; },
        "the clip opens", 20000);
kvn.exec("LoopOn", clip);
kvn.exec("Cut", clip);
kvn.exec("Play", clip);
kvn.writeFile("idle", "");
waitFor(function () { return kvn.fileExists("idle-read"); }, "the threads are read before the takes", 30000);
expectEqual(kvn.exec("StartRecording"), "", "the start");
function frames() {
    return JSON.parse(kvn.hook("outputs.stats")).map(function (s) { return s.encoder + " " + s.frames; });
}
function encoded(atLeast) {
    var sessions = JSON.parse(kvn.hook("outputs.stats"));
    return sessions.length === 2 && sessions.every(function (s) { return s.frames >= atLeast; });
}
waitFor(function () { return encoded(25); }, "both encoders make pictures", 30000);
var before = JSON.parse(kvn.hook("outputs.stats")).map(function (s) { return s.frames; });
kvn.writeFile("takes-running", "");
waitFor(function () { return kvn.fileExists("threads-read"); }, "the threads are read", 30000);
// Both encoders still make pictures: the samples saw them at work, however
// fast two busy cores let them go.
waitFor(function () {
    return JSON.parse(kvn.hook("outputs.stats")).every(function (s, i) { return s.frames > before[i]; });
}, "both still encode after the samples: " + frames().join(", "), 30000);
kvn.log("encoded while the threads were read: " + before.join(", ") + " -> " + frames().join(", "));
expectEqual(kvn.exec("StopRecording"), "", "the stop");
waitFor(function () { return (kvn.hook("outputs.log").match(/ finished: /g) || []).length >= 2; },
        "the recordings finish", 30000);
kvn.log("expect-media rec/h264.mp4 stream:v:0:codec_name=h264");
kvn.log("expect-media rec/hevc.mp4 stream:v:0:codec_name=hevc");
"cpu set ok";
