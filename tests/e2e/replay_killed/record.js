// Started by replay_killed.sh, twice on the same data and session folders:
// a looping test pattern and a Replay input with cameras [it, "Output"]
// recording into "data/session" (inside the data folder, where a
// replay may record). The first run is killed while recording. The
// second run waits until the recording has grown past what the first one
// left (the show it opens again asks before it records again: Yes), asks
// the recorders for the pictures shown at 100 random times, logs
// "recording", then those pictures for the check; it is killed too.
function camera() { return JSON.parse(kvn.hook("replay.recorders")).cameras["0"]; }

var run = JSON.parse(kvn.readFile("run.json"));
// The second run opens the first one's show again (when its Last Preset
// was written before the kill) with two questions: in front, whether to
// start what it holds (its session folder lies in the data folder): No;
// behind it, whether to record again: Yes.
function questions() { return kvn.windows().split("|").filter(function (t) { return t === "Kavren"; }).length; }
if (run.lookups)
    kvn.when("questions() === 2", 'kvn.answerModal("No", 0); kvn.answerModal("Yes", 1000); kvn.writeFile("answered", "")',
             "", 20000);
// The show opened again is read beside the GUI thread and replaces the one
// there: inputs are added once it is in (its questions answered).
if (run.lookups && kvn.fileExists("data/last.kavr"))
    waitFor(function () { return kvn.fileExists("answered"); }, "the first run's show opened again", 30000);
kvn.updateSettings(JSON.stringify({display: {outputSize: "640x360", frameRate: "PAL 25p"}}));
var clip = kvn.addInput("Video", JSON.stringify({path: "pattern.mkv"}));
waitFor(function () { return input(clip).duration > 2000; }, "the clip opens", 15000);
kvn.exec("LoopOn", clip);
kvn.exec("Cut", clip);
kvn.exec("Play", clip);
kvn.addInput("Replay", JSON.stringify({replay: {cameras: [clip, "Output"], recording: true, folder: "data/session",
                                                size: "640x360"}}));
waitFor(function () { var c = camera(); return c && c.records > run.records + 25; }, "pictures recorded", 20000);
// The lookups are asked before "recording" is logged and logged right
// after it, so the kill (1 s after that line) never comes between the two.
var lookups = null;
if (run.lookups) {
    var c = camera(), times = [];
    for (var i = 0; i < 100; ++i)
        times.push(c.first - 500 + Math.random() * (c.last - c.first + 500));  // none after the newest yet
    lookups = {times: times, found: JSON.parse(kvn.hook("replay.lookup", JSON.stringify({camera: 0, times: times})))};
}
kvn.log("recording");
if (lookups)
    kvn.log("lookups " + JSON.stringify(lookups));
"recording";
