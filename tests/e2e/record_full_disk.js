// Two recordings into a disk that fills (record_full_disk.peers.sh mounts
// it): the take ends with "Recording error:" and "Recording 2 error:", each
// saying how much its file keeps, never "finished"; the REC clock and the
// Record button's tip say why until the next take, with each recording's
// kept length and what to do, and the Record button is lit only while a
// take runs (a stream into a file there later, the STREAM indicator); the
// program runs on, and a snapshot or a preset that the full disk cannot
// hold is refused at once with the reason and leaves no file, as is a
// second take. The check judges each file up to the full point with
// ffprobe and ffmpeg, and that the disk holds nothing else (ls).
var disk = JSON.parse(kvn.readFile("test-peers.json"));
if (!disk.mounted) {
    "SKIP no small disk can be mounted here: " + disk.reason;
} else {
    kvn.updateSettings(JSON.stringify({
        display: {outputSize: "640x360", frameRate: "PAL 25p"},
        recording: {folder: "disk", filenameFormat: "{0}", recorders: [
            {format: "MP4", filename: "take", size: "", frameRate: "", hwEncoder: false, audioBitrate: 192},
            {enabled: true, format: "MP4", filename: "take2", size: "", frameRate: "", hwEncoder: false, audioBitrate: 192}]}}));
    kvn.exec("Cut", kvn.addInput("Colour", '{"colour":"#FF0000"}'));
    kvn.exec("AudioTestTone", "", "Master,Tone");
    expectEqual(kvn.exec("StartRecording"), "", "the start");
    waitFor(function () { return / error: /.test(kvn.hook("outputs.log")); }, 30000, "the disk to fill");
    waitFor(function () { return JSON.parse(kvn.hook("stateJson")).outputs.recording === false; }, 10000,
            "the recording to end");
    waitFor(function () { return (kvn.hook("outputs.log").match(/Recording error: /g) || []).length >= 2
                                 && (kvn.hook("outputs.log").match(/Recording 2 error: /g) || []).length >= 2; }, 10000,
            "the final reports");
    var log = kvn.hook("outputs.log");
    kvn.log("outputs log: " + log.replace(/\n/g, " | "));
    ["Recording error: disk\\/take", "Recording 2 error: disk\\/take2"].forEach(function (head) {
        if (!new RegExp(head + "\\.mp4: No space left on device; the file keeps its first [0-9.]+ s \\(00:00:[0-9]{2} recorded, [0-9.]+ MB kept\\)").test(log))
            throw new Error("no final error report with what was kept (" + head + "): " + log);
    });
    if (/ finished: /.test(log))
        throw new Error("a take that lost data reported as finished: " + log);
    kvn.log("kept " + /take\.mp4: [^|\n]*keeps its first ([0-9.]+) s/.exec(log)[1]);
    kvn.log("kept2 " + /take2\.mp4: [^|\n]*keeps its first ([0-9.]+) s/.exec(log)[1]);

    // Each recording's toast says what to do; what ended the take stays on
    // the REC clock and in the Record button's tip once they are gone, with
    // both recordings' kept lengths, and the REC badge and the Record
    // button, which show takes that run, are off.
    ["take", "take2"].forEach(function (file) {
        var name = file === "take" ? "Recording" : "Recording 2";
        expectTrue(JSON.parse(kvn.hook("toasts", "shown")).some(function (t) {
            return new RegExp("^" + name + ": disk/" + file + "\\.mp4: No space left on device; the file keeps its first [0-9.]+ s; free some space on that disk or choose another folder$").test(t);
        }), name + "'s toast and its advice: " + kvn.hook("toasts", "shown"));
    });
    waitFor(function () { return !/No space left on device/.test(kvn.hook("toasts")); }, 20000, "the toasts to fade");
    var recClock = kvn.widgetProperty("", "statusRec", "text");
    if (!/^REC STOPPED: NO SPACE LEFT ON DEVICE; RECORDING( 2)? KEEPS ITS FIRST [0-9.]+ S, RECORDING( 2)? ITS FIRST [0-9.]+ S; FREE SOME SPACE ON THAT DISK OR CHOOSE ANOTHER FOLDER$/.test(recClock)
        || !/RECORDING 2 /.test(recClock))
        throw new Error("the REC clock after the toasts: " + recClock);
    expectEqual(kvn.widgetRect("", "indicatorREC"), "", "the REC badge off once the take ended");
    var recordTip = kvn.widgetProperty("", "recordButton", "toolTip");
    expectTrue(/^Recording stopped: disk\/take2?\.mp4, disk\/take2?\.mp4: No space left on device; Recording( 2)? keeps its first [0-9.]+ s, Recording( 2)? its first [0-9.]+ s; free some space on that disk or choose another folder\. Click to record again$/.test(recordTip),
               "the Record button's tip: " + recordTip);
    expectTrue(kvn.widgetProperty("", "recordButton", "warn") !== "true" && kvn.widgetProperty("", "recordButton", "live") !== "true",
               "the Record button not lit once the take ended");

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
    waitFor(function () { return kvn.widgetProperty("", "recordButton", "live") === "true"; }, 5000, "the Record button lit");
    waitFor(function () {
        return JSON.parse(kvn.hook("outputs.stats")).some(function (s) { return s.kind === "record" && s.frames > 0; });
    }, 10000, "its first pictures");
    expectEqual(kvn.exec("StopRecording"), "", "its stop");
    waitFor(function () { return kvn.widgetProperty("", "recordButton", "live") !== "true"; }, 10000, "the Record button unlit");
    "full disk ok";
}
