// Two recordings of one take (Recording and Recording 2, an MP4 each) of a
// moving clip, on encoders that cannot keep up (the test hook
// outputs.encodeDelay holds each encode 60 ms against a frame of 40 ms):
// the REC clock counts the frames of one recording, never of both
// together, and the stop's toast gives each recording's own figures, those
// of its finished line. record_two_counts.check.sh judges each file by
// ffprobe and a decode against its line.
function recClock() { return kvn.widgetProperty("", "statusRec", "text"); }
function finished() { return kvn.hook("outputs.log").split("\n").filter(function (l) { return / finished: /.test(l); }); }

var recorder = {format: "MP4", size: "", frameRate: "", bitRateMbps: 1, hwEncoder: false};
kvn.updateSettings(JSON.stringify({
    display: {outputSize: "320x180", frameRate: "PAL 25p"},
    recording: {folder: "rec", filenameFormat: "{0}",
                recorders: [Object.assign({filename: "one"}, recorder), Object.assign({filename: "two", enabled: true}, recorder)]}
}));
var clip = kvn.addInput("Video", JSON.stringify({path: "moving.mp4"}));
waitFor(function () { return input(clip).duration > 3000; }, 20000, "the clip opens");
expectEqual(kvn.exec("LoopOn", clip), "", "looping");
kvn.exec("Cut", clip);
kvn.exec("Play", clip);
expectEqual(kvn.hook("outputs.encodeDelay", "60"), "ok", "the encoders held up");
var asked = Date.now();
expectEqual(kvn.exec("StartRecording"), "", "the start");

// While it runs: the frames of one recording's take so far, at 25 a second.
var clock = "";
waitFor(function () { clock = recClock(); return / [1-9]\d* OF \d+ FRAMES DROPPED \(/.test(clock); }, 20000,
        "the REC clock's count: " + recClock());
kvn.sleep(Math.max(0, asked + 4000 - Date.now()));
clock = recClock();
var seconds = (Date.now() - asked) / 1000;
var frames = Number(/ \d+ OF (\d+) FRAMES/.exec(clock)[1]);
kvn.log("after " + seconds.toFixed(2) + " s: " + clock);
expectTrue(frames <= seconds * 25 + 3, "one recording's frames, " + frames + " after " + seconds.toFixed(2) + " s");
expectTrue(frames >= (seconds - 1.5) * 25, "the take's frames so far, " + frames + " after " + seconds.toFixed(2) + " s");

expectEqual(kvn.exec("StopRecording"), "", "the stop");
waitFor(function () { return finished().length === 2; }, 30000, "both recordings finish: " + kvn.hook("outputs.log"));
kvn.hook("outputs.encodeDelay", "0");
// Each line's take: the pictures written and the frames left out.
var lines = {};
finished().forEach(function (line) {
    var f = /^(Recording(?: 2)?) finished: .*, (\d+) frames, (\d+) dropped(?:: \d+ repeated and (\d+) left out)?/.exec(
        line.replace(/^[\d:]+ /, ""));
    expectTrue(f !== null, "a finished line with counts: " + line);
    lines[f[1]] = [Number(f[3]), Number(f[2]) + Number(f[4] || 0)];
});
var final = "";
waitFor(function () {
    final = JSON.parse(kvn.hook("toasts", "shown")).map(function (t) { return t.text || t; })
                .filter(function (t) { return /^Recording stopped: /.test(t); })[0] || "";
    return final !== "";
}, 10000, "the final toast: " + kvn.hook("toasts", "shown"));
kvn.log("toast: " + final);
var each = /^Recording stopped: Recording: (\d+) of (\d+) frames dropped \([^)]*\); Recording 2: (\d+) of (\d+) frames dropped \(/
               .exec(final);
expectTrue(each !== null, "each recording's figures: " + final);
expectEqual([Number(each[1]), Number(each[2])], lines["Recording"], "Recording's, as its line has them");
expectEqual([Number(each[3]), Number(each[4])], lines["Recording 2"], "Recording 2's, as its line has them");
"two counts ok";
