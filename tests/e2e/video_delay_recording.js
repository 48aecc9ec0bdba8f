// The Video Delay recording switch on the real program: the functions
// write the input's delayRecording into the show's state.
function expectEqual(actual, expected, what) {
    if (actual !== expected)
        throw new Error(what + ": expected " + JSON.stringify(expected) + ", got " + JSON.stringify(actual));
}
function recording(key) {
    var input = JSON.parse(kvn.state()).inputs.filter(function (i) { return i.key === key; })[0];
    var params = input.source && input.source.params;
    return params && "delayRecording" in params ? params.delayRecording : "absent";
}
var colour = kvn.addInput("Colour", '{"colour":"#FF0000"}');
var delay = kvn.addInput("VideoDelay", "{}");
expectEqual(recording(delay), "absent", "a new Video Delay");
expectEqual(kvn.exec("VideoDelayStopRecording", delay), "", "VideoDelayStopRecording");
expectEqual(recording(delay), false, "stopped");
expectEqual(kvn.exec("VideoDelayStartStopRecording"), "", "VideoDelayStartStopRecording without Input");
expectEqual(recording(delay), true, "toggled back on");
expectEqual(kvn.exec("VideoDelayStopRecording", colour).indexOf("Video Delay input not found") >= 0, true,
            "a Colour input is refused");
"ok"
