// A recording into a disk that fills (record_full_disk.peers.sh mounts it):
// the take ends with "Recording error:" saying how much the file keeps,
// never "finished"; the program runs on, and a snapshot or a preset that the
// full disk cannot hold is refused at once with the reason and leaves no
// file, as is a second take.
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
    "full disk ok";
}
