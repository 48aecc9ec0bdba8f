// A mark for the recording log while a pipe with no reader stands in the
// log's place: the call answers with the failure (the program goes on
// switching) and the pipe stays as it was.
kvn.updateSettings(JSON.stringify({
    display: {outputSize: "640x360", frameRate: "NTSC 29.97p"},
    recording: {folder: "rec", recorders: [{format: "MP4", size: "", frameRate: "", bitRateMbps: 2, hwEncoder: false}]}
}));
var red = kvn.addInput("Colour", '{"colour":"#FF0000"}');
expectEqual(kvn.exec("Cut", red), "", "the cut to red");
expectEqual(kvn.exec("StartRecording"), "", "the start");
expectEqual(kvn.exec("WriteDurationToRecordingLog", "", "Goal"),
            "Unable to write rec/recording log.txt: No such device or address", "a mark into the pipe");
expectEqual(kvn.exec("StopRecording"), "", "the stop");
"recording log pipe ok";
