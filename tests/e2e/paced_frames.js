// The four-clip show (one clip on air, three as overlays, monitors and input
// cards in the window) of 1080p clips at 720p50, dearer than a tick to draw
// on a software rasteriser: the drawn frames follow the frame clock evenly.
// Over 15 drawn frames, after the renderer has had 13 to learn what they
// cost, none comes more than one tick later than their spacing (the frame
// records' start times, read from the program's render log). Where frames
// take more than two ticks the spacing is a whole number of ticks (at
// least half of them within 2 ms: a loaded machine wakes the render thread
// a little late, and one late frame's interval and the next's, off the ticks
// both, may be the median where the spacing changes); frames within two
// ticks are drawn as soon as they can, so their spacing follows what they cost.
// Beside other work that took more than a fifth of the run's processors
// (/proc/stat, less the program's own time), a shortfall is a skip that
// says so, as in under_load.js.
var tickMs = 20;
kvn.updateSettings(JSON.stringify({display: {outputSize: "1280x720", frameRate: "PAL 50p"}}));
var clips = [0, 90, 180, 270].map(function (hue) { return kvn.addInput("Video", JSON.stringify({path: "clip" + hue + ".mp4"})); });
clips.forEach(function (key) { waitFor(function () { return input(key).duration > 1500; }, 20000, "the clips open"); });
clips.forEach(function (key) { expectEqual(kvn.exec("LoopOn", key), "", "looping"); });
var corners = [[-0.6, 0.6], [0.6, 0.6], [0.6, -0.6]];
clips.slice(1).forEach(function (key, i) {
    kvn.patchInput(key, JSON.stringify({positionMain: {zoom: 0.3, panX: corners[i][0], panY: corners[i][1]}}));
});
expectEqual(kvn.exec("Cut", clips[0]), "", "the cut");
expectEqual(kvn.exec("PreviewInput", clips[1]), "", "the preview");
clips.forEach(function (key) { kvn.exec("Play", key); });
clips.slice(1).forEach(function (key, i) { expectEqual(kvn.exec("OverlayInput" + (i + 1) + "In", key), "", "overlay " + (i + 1)); });
clips.forEach(function (key) {
    waitFor(function () { var s = kvn.sourceStats(key); return s.indexOf('"fps":') >= 0 && JSON.parse(s).fps > 0; },
            20000, "the clips play");
});

function records() { return JSON.parse(kvn.renderLog(60)); }
function newest() { var r = records(); return r.length ? r[r.length - 1].n : 0; }
var mark = newest();
var cpus = allowedCpus(), before = cpuTicks(cpus, ""), started = Date.now();
waitFor(function () { return newest() >= mark + 30; }, 60000, "30 frames drawn");
var after = cpuTicks(cpus, "");
// What other work on the same processors took meanwhile (clock ticks are
// hundredths of a second).
var others = ((after.busy - before.busy) - (after.own - before.own)) / ((Date.now() - started) / 10 * cpus.length);
var frames = records().filter(function (r) { return r.n > mark + 13; }).slice(0, 16);
expectEqual(frames.length, 16, "15 intervals to judge");

var intervals = [];
for (var i = 1; i < frames.length; ++i)
    intervals.push(frames[i].t - frames[i - 1].t);
var sorted = intervals.slice().sort(function (a, b) { return a - b; });
var median = sorted[Math.floor(sorted.length / 2)];
var ticks = Math.max(1, Math.round(median / tickMs));
function onTicks(ms) { return Math.abs(ms - Math.max(1, Math.round(ms / tickMs)) * tickMs) <= 2; }
var onTheClock = intervals.filter(onTicks).length;
// Late: more than a tick (and a late wake-up) past the spacing, or past the
// one before it while the renderer slows down for a machine that grew busier.
// The first interval has none before it: on a quiet machine the spacing of
// the dear first frames shrinks to every tick within the window, and the
// median is then the later one.
var late = intervals.filter(function (ms, i) {
    return i > 0 && ms > Math.max(ticks * tickMs, intervals[i - 1]) + tickMs + 2;
});
kvn.log("paced frames: a frame every " + ticks + " ticks, median " + median.toFixed(1) + " ms, " + onTheClock +
        " of " + intervals.length + " on the ticks, longest " + sorted[sorted.length - 1].toFixed(1) + " ms, render " +
        (frames.reduce(function (s, f) { return s + f.render; }, 0) / frames.length).toFixed(1) + " ms a frame; " +
        "other work took " + Math.round(Math.max(0, others) * 100) + " % of the " + cpus.length + " processors");
// Beside other work that took more than a fifth of the processors, a frame
// the render thread started late says nothing of its pacing (it waited for
// a processor): then a shortfall is no pass and no failure.
var starved = others > 0.2;
// Beyond ten ticks (two busy cores) a tick is a small part of the spacing
// and a wake-up a few ms late is no longer told from a missed tick.
var offTicks = ticks >= 3 && ticks <= 10 && 2 * onTheClock < intervals.length;
if (starved && (offTicks || late.length > 0)) {
    "SKIP other work took " + Math.round(others * 100) + " % of the processors: " + late.length + " late frames, " +
        onTheClock + " of " + intervals.length + " on the ticks among " + JSON.stringify(intervals.map(Math.round));
} else {
    expectTrue(!offTicks, "the spacing is a whole number of ticks (" + onTheClock + " of " + intervals.length +
               " on the ticks): " + JSON.stringify(intervals.map(Math.round)));
    expectEqual(late.length, 0, "frames more than one tick late among " + JSON.stringify(intervals.map(Math.round)));
    "paced frames ok";
}
