// Pictures and sound of a media file stay together on air, as an encoder
// sees them: a clip with a white flash and a 1 kHz beep at the start of
// every second plays on the output until eight of each have passed; a probe
// counts output frames (their centre read by a frame hook) and "Master"
// samples, and notes when each flash and beep begins, counted and on the
// steady clock. Flashes and beeps stay within two frames (one is the render
// thread's plan latency), and the gap does not grow; paused and played
// again, they are still within two frames.
function check(ok, what) {
    if (!ok)
        throw new Error(what);
}
function input(key) {
    var inputs = JSON.parse(kvn.state()).inputs;
    for (var i = 0; i < inputs.length; ++i)
        if (inputs[i].key === key)
            return inputs[i];
    throw new Error("no input " + key);
}

var media = "../../../test-media/";
if (!kvn.fileExists(media + "flash_beep.mp4")) {
    "SKIP the generated media files are missing";
} else {
    // A small production at the clip's rate, so software rendering keeps up.
    kvn.updateSettings('{"display":{"frameRate":"PAL 25p","outputSize":"640x360"}}');
    kvn.sleep(300);
    var clip = kvn.addInput("Video", JSON.stringify({path: media + "flash_beep.mp4"}));
    for (var waited = 0; input(clip).duration < 1000 && waited < 5000; waited += 50)
        kvn.sleep(50);
    kvn.exec("Cut", clip);
    kvn.exec("AudioOn", clip);
    kvn.exec("Play", clip);
    // The probe starts past a flash and over half a second before the next:
    // a beep counts only after half a second of quiet, and a start later in
    // the second would lose the next pair and wait a second longer for eight.
    waitFor(function () { var p = input(clip).position % 1000; return p >= 150 && p <= 400; }, 5000,
            "the clip past a flash");
    check(kvn.hook("avSyncStart") === "ok", "the probe starts");
    // Eight flashes and beeps (one a second) are enough to pair seven.
    waitFor(function () {
        var seen = JSON.parse(kvn.hook("avSyncCount"));
        return seen.flashes >= 8 && seen.beeps >= 8;
    }, 20000, "eight flashes and eight beeps");
    var r = JSON.parse(kvn.hook("avSyncResult"));
    kvn.log("av sync: " + JSON.stringify(r));
    var frame = 1 / r.rate;
    // Each flash with the beep nearest to it, when one is within half a second.
    function pairs(flashes, beeps) {
        var out = [];
        flashes.forEach(function (f, i) {
            var best = -1;
            beeps.forEach(function (b, j) { if (best < 0 || Math.abs(b - f) < Math.abs(beeps[best] - f)) best = j; });
            if (best >= 0 && Math.abs(beeps[best] - f) < 0.5)
                out.push({flash: i, beep: best, gap: f - beeps[best]});
        });
        return out;
    }
    var counted = pairs(r.flashes, r.beeps);
    var clocked = pairs(r.flashClock, r.beepClock);
    function gapsText(list) { return list.map(function (p) { return p.gap.toFixed(3); }).join(" "); }
    function medianGap(list) {
        var sorted = list.map(function (p) { return p.gap; }).sort(function (a, b) { return a - b; });
        return sorted[Math.floor(sorted.length / 2)];
    }
    var lost = Math.round(r.samples / 48000 * r.rate) - r.frames;
    kvn.log("av sync gaps counted by the encoder (s): " + gapsText(counted));
    kvn.log("av sync gaps on the steady clock (s): " + gapsText(clocked));
    kvn.log("av sync: " + r.frames + " frames for " + (r.samples / 48000).toFixed(2) + " s of sound (" + lost + " frame slots not rendered)");
    check(counted.length >= 7 && clocked.length >= 7, "too few flashes paired with beeps");
    // On the steady clock a flash reaches the frame hook about a frame after
    // its beep reaches the tap (the render thread draws a tick's plan on its
    // next frame); more than two frames apart is out of sync.
    var median = medianGap(clocked);
    check(Math.abs(median) <= 2 * frame, "flashes are " + median.toFixed(3) + " s from their beeps: " + gapsText(clocked));
    // Pictures and sound keep their distance on the steady clock: the trend
    // of the gap over the run (the median of the slopes between every two
    // pairs, so a frame a busy machine rendered late does not tilt it) stays
    // within two frames.
    var xs = clocked.map(function (p) { return r.beepClock[p.beep]; });
    var gaps = clocked.map(function (p) { return p.gap; });
    var slopes = [];
    for (var i = 0; i < xs.length; ++i)
        for (var j = i + 1; j < xs.length; ++j)
            if (xs[j] - xs[i] > 0.5)
                slopes.push((gaps[j] - gaps[i]) / (xs[j] - xs[i]));
    slopes.sort(function (a, b) { return a - b; });
    var span = xs[xs.length - 1] - xs[0];
    var drift = slopes[Math.floor(slopes.length / 2)] * span;
    kvn.log("av sync: the gap's trend over " + span.toFixed(1) + " s is " + drift.toFixed(3) + " s");
    check(Math.abs(drift) <= 2 * frame, "the gap drifted by " + drift.toFixed(3) + " s: " + gapsText(clocked));

    // Paused between two flashes and played again: the sound comes back in
    // step (the sound written ahead of the pause is not heard before its
    // pictures).
    waitFor(function () { var p = input(clip).position % 1000; return p > 300 && p < 600; }, 5000,
            "the clip between two flashes");
    expectEqual(kvn.exec("Pause", clip), "", "the pause");
    kvn.sleep(400);
    expectEqual(kvn.exec("Play", clip), "", "playing again");
    check(kvn.hook("avSyncStart") === "ok", "the probe starts again");
    waitFor(function () {
        var seen = JSON.parse(kvn.hook("avSyncCount"));
        return seen.flashes >= 3 && seen.beeps >= 3;
    }, 20000, "three flashes and three beeps after the pause");
    var again = JSON.parse(kvn.hook("avSyncResult"));
    var after = pairs(again.flashClock, again.beepClock);
    kvn.log("av sync gaps after the pause (s): " + gapsText(after));
    check(after.length >= 2, "too few flashes paired with beeps after the pause");
    var afterMedian = medianGap(after);
    check(Math.abs(afterMedian) <= 2 * frame,
          "after a pause, flashes are " + afterMedian.toFixed(3) + " s from their beeps: " + gapsText(after));
    "in sync";
}
