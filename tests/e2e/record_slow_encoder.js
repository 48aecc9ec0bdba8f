// Recordings made while each picture's encoding is held up (the test hook
// outputs.encodeDelay): a looping clip with a flash and a beep every second
// is recorded to MP4 for about 4 s, once slower than the frame rate, with
// pictures dropped, and once with every picture late.
// record_slow_encoder.check.sh judges the files: video and sound as long as
// each other and as the take, and in the late take the beeps with their
// flashes.
function input(key) {
    return JSON.parse(kvn.state()).inputs.filter(function (i) { return i.key === key; })[0];
}

// One take: the encoder held up `delayMs` a picture with a queue of `queue` pictures.
function take(delayMs, queue) {
    kvn.updateSettings(JSON.stringify({recording: {memoryBuffer: queue}}));
    expectEqual(kvn.hook("outputs.encodeDelay", String(delayMs)), "ok", "the encoder delay");
    var finished = (kvn.hook("outputs.log").match(/ finished: /g) || []).length;
    var started = Date.now();
    expectEqual(kvn.exec("StartRecording"), "", "the start");
    kvn.sleep(4000);
    expectEqual(kvn.exec("StopRecording"), "", "the stop");
    var length = Date.now() - started;
    waitFor(function () { return (kvn.hook("outputs.log").match(/ finished: /g) || []).length > finished; }, 30000,
            "the recording finishes");
    kvn.hook("outputs.encodeDelay", "0");
    var line = kvn.hook("outputs.log").split("\n").filter(function (l) { return / finished: /.test(l); }).pop();
    kvn.log("take-ms " + length + " dropped " + / (\d+) dropped/.exec(line)[1]);
    // No wait for the next file's name (made to the second at its start):
    // this take's 4 s already put the next start in a later second.
}

kvn.updateSettings(JSON.stringify({
    display: {outputSize: "320x180", frameRate: "PAL 25p"},
    recording: {folder: "rec", recorders: [{format: "MP4", size: "", frameRate: "", bitRateMbps: 1, hwEncoder: false}]}
}));
var clip = kvn.addInput("Video", JSON.stringify({path: "flash_beep.mp4"}));
waitFor(function () { return input(clip).duration > 3000; }, 10000, "the clip opens");
expectEqual(kvn.exec("LoopOn", clip), "", "looping");
kvn.exec("Cut", clip);
kvn.exec("AudioOn", clip);
kvn.exec("Play", clip);
// 60 ms a picture against 40 ms a frame, ten pictures queued: pictures are dropped.
take(60, 10);
// 20 ms a picture, within what the encoder keeps up with: every picture
// reaches the encoder late, none is lost.
take(20, 120);
"record slow encoder ok";
