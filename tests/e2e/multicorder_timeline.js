// cores: 2
// A MultiCorder take of a red and a blue input with a cut from red to blue
// half-way, on two cores beside a CPU hog of one busy thread on each
// (multicorder_timeline.peers.sh), each picture's encoding held up longer
// than a frame (outputs.encodeDelay) so that the encoders cannot take every
// frame: the stop writes both editing timelines, "MultiCorderExportTimeline"
// writes them again. multicorder_timeline.check.sh rebuilds the edit from
// the FCPXML with ffmpeg and judges its pictures and lengths: every file
// holds the frames the timeline gives it.
function waitFor(test, ms, what) {
    for (var waited = 0; waited < ms; waited += 50) {
        if (test())
            return;
        kvn.sleep(50);
    }
    throw new Error("timed out: " + what + "; log: " + kvn.hook("outputs.log"));
}
function log() { return kvn.hook("outputs.log"); }
function sessions() {
    return JSON.parse(kvn.hook("outputs.stats")).filter(function (s) { return s.kind === "multicorder"; });
}
function input(key) {
    return JSON.parse(kvn.state()).inputs.filter(function (i) { return i.key === key; })[0];
}
function timelinesWritten() { return log().split("MultiCorder timeline written: ").length - 1; }

kvn.updateSettings(JSON.stringify({display: {outputSize: "640x360", frameRate: "PAL 25p"}}));
var red = kvn.addInput("Colour", '{"colour":"#FF0000"}');
var blue = kvn.addInput("Colour", '{"colour":"#0000FF"}');
kvn.patchInput(red, '{"title":"Red Cam"}');
kvn.patchInput(blue, '{"title":"Blue Cam"}');
expectEqual(kvn.exec("Cut", red), "", "the cut to red");
expectEqual(kvn.exec("AudioTestTone", "", "Master,Tone"), "", "the master tone");
expectEqual(kvn.exec("MultiCorderExportTimeline"), "No MultiCorder recording to export yet", "before any take");
kvn.sleep(1000);  // the renderer settles on the new size and rate

kvn.updateSettings(JSON.stringify({multiCorder: {format: "MKV", folder: "mc", wavRecord: true, recordBuses: true,
                                                 audio: "Input", exportTimeline: true,
                                                 selected: [String(input(red).number), String(input(blue).number)]}}));
expectEqual(kvn.hook("outputs.encodeDelay", "60"), "ok", "the encoders held up");
expectEqual(kvn.exec("StartMultiCorder"), "", "the start");
var started = Date.now();
waitFor(function () {
    return sessions().every(function (s) { return s.resolution === "-" || s.frames > 0; });
}, 10000, "the files get pictures");
kvn.sleep(Math.max(0, 2000 - (Date.now() - started)));
expectEqual(kvn.exec("Cut", blue), "", "the cut to blue");
kvn.sleep(Math.max(0, 4000 - (Date.now() - started)));
expectEqual(kvn.exec("StopMultiCorder"), "", "the stop");
waitFor(function () { return log().split(" finished: mc/").length - 1 === 5; }, 20000, "every file finished");
kvn.hook("outputs.encodeDelay", "0");
expectTrue(/falls behind: /.test(log()), "the encoders fell behind: " + log());
waitFor(function () { return timelinesWritten() === 2; }, 2000, "both timelines after the files");

var written = log().split("\n").filter(function (l) { return l.indexOf("MultiCorder timeline written: ") >= 0; });
if (!/Multicam\.fcpxml$/.test(written[0]) || !/Multicam \(Premiere\)\.xml$/.test(written[1]))
    throw new Error("timeline names: " + written.join(" | "));
kvn.log("timelines " + written.length);
expectEqual(kvn.exec("MultiCorderExportTimeline"), "", "the export on demand");
"multicorder_timeline ok";
