// A recording on an encoder that cannot keep up (the test hook
// outputs.encodeDelay holds each picture's encoding 60 ms against a frame
// of 40 ms, ten pictures queued), as the operator sees it while it runs:
// the REC clock of the status line says how many frames it dropped, in
// amber (read by tesseract from a grab of the main window, judged after the
// run), and the status alert reads "REC: n DROPPED"; the toasts shown
// meanwhile (the encoder falling behind, a saved preset) stand apart. When
// it stops, a toast gives the take's final figures: those of the outputs
// log's lines for its two files ("New File Every" with its minute
// shortened to 6 s), the count never going back at the new file.
function recClock() { return kvn.widgetProperty("", "statusRec", "text"); }
function toasts() { return JSON.parse(kvn.hook("toasts")); }
function meets(a, b) { return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h; }

kvn.updateSettings(JSON.stringify({
    display: {outputSize: "320x180", frameRate: "PAL 25p"},
    recording: {folder: "rec", memoryBuffer: 10,
                recorders: [{format: "MP4", size: "", frameRate: "", bitRateMbps: 1, hwEncoder: false,
                             newFileEvery: "1"}]}
}));
var clip = kvn.addInput("Colour", JSON.stringify({colour: "#306090"}));
kvn.exec("Cut", clip);
expectEqual(kvn.hook("outputs.encodeDelay", "60"), "ok", "the encoder held up");
expectEqual(kvn.hook("outputs.splitMinute", "6000"), "ok", "the short minute");
expectEqual(kvn.exec("StartRecording"), "", "the start");

// While it runs: the count beside the clock and in the alert.
var clock = "";
waitFor(function () { clock = recClock(); return / [1-9]\d* OF \d+ FRAMES DROPPED \(/.test(clock); }, 20000,
        "the REC clock's count: " + recClock());
var first = Number(/ (\d+) OF /.exec(clock)[1]);
waitFor(function () { return Number((/ (\d+) OF /.exec(recClock()) || [0, 0])[1]) > first; }, 10000,
        "the count runs on: " + recClock());
waitFor(function () { return /^REC: [1-9]\d* DROPPED$/.test(kvn.alert()); }, 5000, "the alert: " + kvn.alert());

// The toasts shown together stand apart.
kvn.hook("showToast", "Preset saved");
waitFor(function () {
    return toasts().some(function (t) { return / encoding falls behind: /.test(t.text); });
}, 20000, "the encoder's toast: " + kvn.hook("toasts"));
var shown = toasts();
kvn.log("while recording: " + recClock() + " | " + kvn.alert() + " | " + JSON.stringify(shown));
expectTrue(shown.length >= 2, "two toasts at once: " + JSON.stringify(shown));
for (var a = 0; a < shown.length; ++a)
    for (var b = a + 1; b < shown.length; ++b)
        expectTrue(!meets(shown[a], shown[b]), "toasts apart: " + JSON.stringify([shown[a], shown[b]]));

// The grab for tesseract, the clock's place in it.
var rec = rectOf("", "statusRec");
expectTrue(kvn.snapshotWindow("", "running.png"), "the main window's grab");
kvn.log("expect-text running.png " + [rec.x, rec.y, rec.w, rec.h].join(",") + " FRAMES DROPPED");
kvn.log("expect-colour running.png " + [rec.x, rec.y, rec.w, rec.h].join(",") + " #FFC000 40");

// The next file: the take's count goes on from where it was.
function finished() {
    return kvn.hook("outputs.log").split("\n").filter(function (l) { return / finished: /.test(l); });
}
var shownBefore = Number(/ (\d+) OF /.exec(recClock())[1]);
waitFor(function () { return finished().length === 1; }, 20000, "the first file finished: " + kvn.hook("outputs.log"));
var shownAfter = Number((/ (\d+) OF /.exec(recClock()) || [0, 0])[1]);
expectTrue(shownAfter >= shownBefore, "the count across the new file: " + shownBefore + ", then " + recClock());

// Stopped: the final figures in a toast, as the log has them.
expectEqual(kvn.exec("StopRecording"), "", "the stop");
kvn.hook("outputs.encodeDelay", "0");
waitFor(function () { return finished().length === 2; }, 30000, "the recording finishes");
// A line's frames are the pictures its file holds; the take's frames add
// those it left out.
var figures = [0, 0, 0];
finished().forEach(function (line) {
    var f = /, (\d+) frames, (\d+) dropped(?:: \d+ repeated and (\d+) left out)?/.exec(line);
    figures[1] += Number(f[1]) + Number(f[3] || 0);
    figures[2] += Number(f[2]);
});
var line = finished().join(" | ");
var final = "";
waitFor(function () {
    final = toasts().map(function (t) { return t.text; }).filter(function (t) { return /^Recording stopped: /.test(t); })[0] || "";
    return final !== "";
}, 10000, "the final toast: " + kvn.hook("toasts"));
expectEqual(/^Recording stopped: (\d+) of (\d+) frames dropped \(/.exec(final).slice(1, 3).map(Number), [figures[2], figures[1]],
            "the toast's figures are the log's: " + final + " / " + line);
waitFor(function () { return recClock() === ""; }, 5000, "the clock gone with the recording");
"ok";
