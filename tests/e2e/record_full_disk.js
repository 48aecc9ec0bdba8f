// A recording into a disk that fills (record_full_disk.peers.sh mounts it):
// the take ends with "Recording error:" saying how much the file keeps,
// never "finished", and its REC indicator says why until the next take (a
// stream into a file there later, the STREAM indicator); the program runs
// on, and a snapshot or a preset that the full disk cannot hold is refused
// at once with the reason and leaves no file, as is a second take.
// The check judges the file up to the full point with ffprobe and ffmpeg,
// and that the disk holds nothing else (ls).
var disk = JSON.parse(kvn.readFile("test-peers.json"));
if (!disk.mounted) {
    "SKIP no small disk can be mounted here: " + disk.reason;
} else {
    kvn.updateSettings(JSON.stringify({
        display: {outputSize: "640x360", frameRate: "PAL 25p"},
        recording: {folder: "disk", filenameFormat: "{0}", recorders: [
            {format: "MP4", filename: "take", size: "", frameRate: "", hwEncoder: false, audioBitrate: 192}]}}));
    kvn.exec("Cut", kvn.addInput("Colour", '{"colour":"#FF0000"}'));
    kvn.exec("AudioTestTone", "", "Master,Tone");
    expectEqual(kvn.exec("StartRecording"), "", "the start");
    waitFor(function () { return / error: /.test(kvn.hook("outputs.log")); }, 30000, "the disk to fill");
    waitFor(function () { return JSON.parse(kvn.hook("stateJson")).outputs.recording === false; }, 10000,
            "the recording to end");
    waitFor(function () { return (kvn.hook("outputs.log").match(/Recording error: /g) || []).length >= 2; }, 10000,
            "the final report");
    var log = kvn.hook("outputs.log");
    kvn.log("outputs log: " + log.replace(/\n/g, " | "));
    if (!/Recording error: disk\/take\.mp4: No space left on device; the file keeps its first [0-9.]+ s \(00:00:[0-9]{2} recorded, [0-9.]+ MB kept\)/.test(log))
        throw new Error("no final error report with what was kept: " + log);
    if (/ finished: /.test(log))
        throw new Error("a take that lost data reported as finished: " + log);
    kvn.log("kept " + /keeps its first ([0-9.]+) s/.exec(log)[1]);

    // The toast says what to do; what ended the take stays on the REC clock
    // and the Record button once it is gone, and the REC badge, which shows
    // takes that run, is off.
    expectTrue(JSON.parse(kvn.hook("toasts", "shown")).some(function (t) {
        return /^Recording: disk\/take\.mp4: No space left on device; the file keeps its first [0-9.]+ s; free some space on that disk or choose another folder$/.test(t);
    }), "the toast's advice: " + kvn.hook("toasts", "shown"));
    waitFor(function () { return !/No space left on device/.test(kvn.hook("toasts")); }, 20000, "the toast to fade");
    var recClock = kvn.widgetProperty("", "statusRec", "text");
    if (!/^REC STOPPED: NO SPACE LEFT ON DEVICE; THE FILE KEEPS ITS FIRST [0-9.]+ S; FREE SOME SPACE ON THAT DISK OR CHOOSE ANOTHER FOLDER$/.test(recClock))
        throw new Error("the REC clock after the toast: " + recClock);
    expectEqual(kvn.widgetRect("", "indicatorREC"), "", "the REC badge off once the take ended");
    var recordTip = kvn.widgetProperty("", "recordButton", "toolTip");
    expectTrue(/^Recording stopped: disk\/take\.mp4: No space left on device; the file keeps its first [0-9.]+ s; free some space on that disk or choose another folder\. Click to record again$/.test(recordTip),
               "the Record button's tip: " + recordTip);
    expectEqual(kvn.widgetProperty("", "recordButton", "warn"), "true", "the Record button warns");

    var answer = kvn.exec("Snapshot", "", "still.png");
    if (!/^Unable to save snapshot: .*still\.png: No space left on device$/.test(answer))
        throw new Error("the snapshot on a full disk answered " + JSON.stringify(answer));
    kvn.sleep(500);
    expectEqual(kvn.fileExists("disk/still.png"), false, "a snapshot file on the full disk");
    // A preset, ours and the other vendor's, refused with the system's
    // reason; the check finds no file of theirs on the disk.
    ["disk/show.kavr", "disk/show.vmix"].forEach(function (file) {
        var refused = kvn.exec("SavePreset", "", file);
        if (refused.indexOf("Unable to save " + file + ": ") !== 0 || !/No space left on device$/.test(refused))
            throw new Error("SavePreset " + file + " on a full disk answered " + JSON.stringify(refused));
        kvn.log("refused: " + refused);
    });
    expectEqual(kvn.exec("Cut", "1"), "", "a function after the failure");

    // A second take on the full disk is refused before any file is made.
    expectEqual(kvn.exec("StartRecording"), "Unable to start Recording: disk: No space left on device",
                "a second start on the full disk");
    expectEqual(JSON.parse(kvn.hook("stateJson")).outputs.recording, false, "recording after the refused start");
    expectEqual(kvn.exec("Snapshot", "", "again.png").indexOf("No space left on device") >= 0, true,
                "a snapshot still refused");
    expectTrue(/^REC STOPPED: /.test(kvn.widgetProperty("", "statusRec", "text")), "the reason after a refused start");

    // Some room again (the filler shortened) for a stream into a file
    // there, which fills the disk and ends by itself: the STREAM indicator
    // says why.
    expectTrue(kvn.writeFile("disk/filler", "") && kvn.writeFile("disk/filler", new Array(800001).join("x")), "the filler");
    var list = [{destination: "Custom RTMP Server", url: "disk/stream.ts", quality: "", useStream1Quality: false,
                 hwEncoder: false}];
    while (list.length < 5)
        list.push({destination: "None"});
    kvn.updateState(JSON.stringify({streamingDestinations: list}));
    expectEqual(kvn.exec("StartStreaming"), "", "the stream's start");
    waitFor(function () { return /^STREAM STOPPED: /.test(kvn.widgetProperty("", "statusStream", "text")); }, 30000,
            "the stream's end: " + kvn.widgetProperty("", "statusStream", "text"));
    expectTrue(/^Streaming stopped: Stream 1: /.test(kvn.widgetProperty("", "indicatorSTREAM", "toolTip")),
               "the STREAM indicator's tip: " + kvn.widgetProperty("", "indicatorSTREAM", "toolTip"));
    kvn.log("stream ended: " + kvn.widgetProperty("", "statusStream", "text"));
    waitFor(function () { return /Stream[^|\n]* error: [^\n]*\(after /.test(kvn.hook("outputs.log")); }, 10000,
            "the stream's final report: " + kvn.hook("outputs.log"));
    if (/Stream[^\n]* finished: /.test(kvn.hook("outputs.log")))
        throw new Error("a stream that failed reported as finished: " + kvn.hook("outputs.log"));

    // The next take elsewhere: its clock again.
    kvn.updateSettings(JSON.stringify({recording: {folder: "elsewhere"}}));
    expectEqual(kvn.exec("StartRecording"), "", "a take in another folder");
    waitFor(function () { return /^REC 00:/.test(kvn.widgetProperty("", "statusRec", "text")); }, 5000, "the REC clock");
    waitFor(function () {
        return JSON.parse(kvn.hook("outputs.stats")).some(function (s) { return s.kind === "record" && s.frames > 0; });
    }, 10000, "its first pictures");
    expectEqual(kvn.exec("StopRecording"), "", "its stop");
    "full disk ok";
}
