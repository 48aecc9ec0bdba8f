// env: KVN_OUTPUTS_STATS=1
// Recording, Recording 2 and the WAV recording of a red output with the
// master tone, started and stopped by name, with a mark in the recording
// log. record.check.sh judges the files with ffprobe and ffmpeg after the run.
function recordingFlags() {
    var xml = kvn.hook("stateXml");
    var json = JSON.parse(kvn.hook("stateJson"));
    var inXml = /<recording[^>]*>True<\/recording>/.test(xml);
    return [inXml, json.outputs.recording === true];
}

expectEqual(kvn.exec("WriteDurationToRecordingLog", "", "Idle"), "", "a mark while nothing records");
kvn.updateSettings('{"recording": {"folder": "data/settings.json/rec"}}');
expectEqual(kvn.exec("StartRecording"), "Unable to create the recording folder data/settings.json/rec",
            "a folder that cannot be made");
expectEqual(kvn.fileExists("data/settings.json"), true, "the file in the way stays");

kvn.updateSettings(JSON.stringify({
    display: {outputSize: "640x360", frameRate: "NTSC 29.97p"},
    recording: {folder: "rec", wavRecord: true, recorders: [
        {format: "MP4", size: "", frameRate: "", bitRateMbps: 2, hwEncoder: false},
        {enabled: true, format: "FFMPEG", ffmpegCodec: "MPEG-2", ffmpegFormat: "Transport Stream (ts)",
         size: "", frameRate: "", ffmpegVideoQuality: "4M", hwEncoder: false}]}
}));
var red = kvn.addInput("Colour", '{"colour":"#FF0000"}');
expectEqual(kvn.exec("Cut", red), "", "the cut to red");
expectEqual(kvn.exec("AudioTestTone", "", "Master,Tone"), "", "the master tone");
// The take starts once the Output is red and the master carries the tone.
waitFor(function () { return outputIs([[320, 180, "#FF0000", 8]]); }, "red on the Output", 20000);
eventually(function () {
    var levels = kvn.meters().split(",").map(Number);
    expectTrue(Math.abs(levels[0] - 0.1259) < 0.01 && Math.abs(levels[1] - 0.1259) < 0.01, "the tone's meters: " + kvn.meters());
});

expectEqual(JSON.stringify(recordingFlags()), "[false,false]", "flags before the start");
expectEqual(kvn.exec("StartRecording"), "", "the start");
var flags = recordingFlags();
expectEqual(JSON.stringify(flags), "[true,true]", "flags while recording");
kvn.sleep(2000);
expectEqual(kvn.exec("WriteDurationToRecordingLog", "", "Goal"), "", "the mark");
kvn.sleep(1000);
expectEqual(kvn.exec("StopRecording"), "", "the stop");
waitFor(function () { return (kvn.hook("outputs.log").match(/ finished: /g) || []).length >= 3; }, 15000,
        "three finished reports");
expectEqual(JSON.stringify(recordingFlags()), "[false,false]", "flags after the stop");
expectEqual(kvn.fileExists("recording log.txt"), false, "no log outside the recording folder");
"record ok";
