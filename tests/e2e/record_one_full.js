// A take whose Recording fills its disk (record_one_full.peers.sh mounts
// it) while Recording 2 serves the take over HTTP and goes on: once the
// toast of Recording's failure is gone, the REC clock still runs and says,
// in amber, that Recording stopped and why, the REC indicator and the
// Record button warn and name it, and the Output's alert says so (judged
// in a grab of the main window too); stopped, the take's REC clock says
// why it ended, as for any take a full disk ended.
var peers = JSON.parse(kvn.readFile("test-peers.json"));
if (!peers.mounted) {
    "SKIP no small disk can be mounted here: " + peers.reason;
} else {
    kvn.updateSettings(JSON.stringify({
        display: {outputSize: "640x360", frameRate: "PAL 25p"},
        recording: {folder: "disk", filenameFormat: "{0}", recorders: [
            {format: "MP4", filename: "take", size: "", frameRate: "", hwEncoder: false, audioBitrate: 192},
            {enabled: true, format: "WMV Streaming", httpPort: peers.port, filename: "served", size: "", frameRate: "",
             hwEncoder: false}]}}));
    kvn.exec("Cut", kvn.addInput("Colour", '{"colour":"#FF0000"}'));
    kvn.exec("AudioTestTone", "", "Master,Tone");
    expectEqual(kvn.exec("StartRecording"), "", "the start");
    waitFor(function () { return /Recording error: disk\/take\.mp4: No space left on device/.test(kvn.hook("outputs.log")); },
            30000, "the disk to fill");
    waitFor(function () { return !/No space left on device/.test(kvn.hook("toasts")); }, 20000, "the toast to fade");
    function recording2() {
        return JSON.parse(kvn.hook("outputs.stats")).filter(function (s) { return s.name === "Recording 2"; });
    }
    expectEqual(recording2().length, 1, "Recording 2 goes on");
    expectEqual(JSON.parse(kvn.hook("stateJson")).outputs.recording, true, "the take runs");
    var clock = kvn.widgetProperty("", "statusRec", "text");
    expectTrue(/^REC 00:00:\d\d  RECORDING STOPPED: NO SPACE LEFT ON DEVICE; THE FILE KEEPS ITS FIRST [0-9.]+ S; FREE SOME SPACE ON THAT DISK OR CHOOSE ANOTHER FOLDER( |$)/.test(clock),
               "the REC clock: " + clock);
    expectEqual(kvn.widgetProperty("", "recordButton", "warn"), "true", "the Record button warns");
    expectEqual(kvn.widgetProperty("", "recordButton", "live"), "true", "the Record button lit: the take runs");
    var tip = kvn.widgetProperty("", "recordButton", "toolTip");
    expectTrue(/^Recording stopped: disk\/take\.mp4: No space left on device; the file keeps its first [0-9.]+ s; free some space on that disk or choose another folder; the take goes on\. Click to stop$/.test(tip),
               "the Record button's tip: " + tip);
    expectEqual(kvn.widgetProperty("", "indicatorREC", "warn"), "true", "the REC indicator warns");
    expectTrue(/^Recording stopped/.test(kvn.widgetProperty("", "indicatorREC", "toolTip")),
               "the REC indicator's tip: " + kvn.widgetProperty("", "indicatorREC", "toolTip"));
    waitFor(function () { return kvn.alert() === "REC: RECORDING STOPPED"; }, 5000, "the alert: " + kvn.alert());
    var line = rectOf("", "statusRec");
    expectTrue(kvn.snapshotWindow("", "part.png"), "the main window's grab");
    kvn.log("expect-colour part.png " + [line.x, line.y, line.w, line.h].join(",") + " #FFC000 40");
    kvn.log("expect-text part.png " + [line.x, line.y, line.w, line.h].join(",") + " RECORDING STOPPED");

    expectEqual(kvn.exec("StopRecording"), "", "the stop");
    waitFor(function () { return recording2().length === 0; }, 10000, "Recording 2's end");
    waitFor(function () { return /^REC STOPPED: NO SPACE LEFT ON DEVICE/.test(kvn.widgetProperty("", "statusRec", "text")); },
            5000, "the ended take's REC clock: " + kvn.widgetProperty("", "statusRec", "text"));
    expectTrue(kvn.widgetProperty("", "recordButton", "live") !== "true", "the Record button unlit once the take ended");
    expectEqual(kvn.alert(), "", "no alert once it ended");
    "one full disk ok";
}
