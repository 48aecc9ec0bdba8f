// "New File Every" with its minute shortened to 1.5 s: one recording of a
// red output becomes consecutive MP4 files. record_split.check.sh judges
// that the second file starts on a key frame and that no time is lost.
kvn.updateSettings(JSON.stringify({
    display: {outputSize: "320x180", frameRate: "NTSC 29.97p"},
    recording: {folder: "rec", filenameFormat: "{0}", recorders: [
        {format: "MP4", size: "", frameRate: "", bitRateMbps: 1, hwEncoder: false, newFileEvery: "1",
         filename: "part"}]}
}));
var red = kvn.addInput("Colour", '{"colour":"#FF0000"}');
expectEqual(kvn.exec("Cut", red), "", "the cut to red");
expectEqual(kvn.hook("outputs.splitMinute", "1500"), "ok", "the short minute");
kvn.sleep(300);
var started = Date.now();
expectEqual(kvn.exec("StartRecording"), "", "the start");
kvn.sleep(2500);
expectEqual(kvn.exec("StopRecording"), "", "the stop");
var elapsed = (Date.now() - started) / 1000;
for (var i = 0; i < 100 && (kvn.hook("outputs.log").match(/ finished: /g) || []).length < 2; ++i)
    kvn.sleep(100);
expectEqual(kvn.fileExists("rec/part.mp4") && kvn.fileExists("rec/part 2.mp4"), true, "two files");
expectEqual(kvn.fileExists("rec/part 3.mp4"), false, "only one split");
kvn.log("recorded-seconds " + elapsed.toFixed(3));
"record split ok";
