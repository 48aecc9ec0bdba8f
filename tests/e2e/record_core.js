// A recording of the output: red, then a cut to blue and the master test
// tone made in the same step (two calls in one turn, as one API batch makes
// them), into an H.264/AAC MP4. record_core.check.sh judges the file with
// ffprobe and ffmpeg after the run.

kvn.updateSettings('{"display": {"outputSize": "640x360", "frameRate": "NTSC 29.97p"}}');
var red = kvn.addInput("Colour", '{"colour":"#FF0000"}');
var blue = kvn.addInput("Colour", '{"colour":"#0000FF"}');
expectEqual(kvn.exec("Cut", red), "", "the cut to red");
waitFor(function () { return outputIs([[320, 180, "#FF0000", 8]]); }, "red on the Output", 20000);

var session = {
    kind: "record", index: 0, name: "Recording", file: "record.mp4", audioSource: "Master",
    view: {kind: 1},
    video: {codec: "h264", hardware: true, preset: "veryfast", width: 640, height: 360,
            fpsNum: 30000, fpsDen: 1001, bitrateKbps: 2000, noSceneCut: true},
    audio: {codec: "aac", channels: 2},
    sinks: [{url: "record.mp4", format: "mp4", target: "record.mp4"}]
};
var started = JSON.parse(kvn.hook("outputs.session", JSON.stringify(session)));
if (started.error)
    throw new Error("the session did not start: " + started.error);
kvn.sleep(1500);
expectEqual(kvn.exec("Cut", blue), "", "the cut to blue");
expectEqual(kvn.exec("AudioTestTone", "", "Master,Tone"), "", "the tone, in the same step");
kvn.sleep(1500);
var stopped = JSON.parse(kvn.hook("outputs.stop", started.id));
expectEqual(stopped.length, 1, "sessions stopped");
expectEqual(stopped[0].encoder, "libx264", "the video encoder");
expectEqual(stopped[0].error, "", "the session's error");
if (stopped[0].frames < 60)
    throw new Error("only " + stopped[0].frames + " frames were encoded");
if (kvn.hook("outputs.log").indexOf("encoding with libx264 on the CPU") < 0)
    throw new Error("no CPU-fallback notice in the outputs log");

kvn.log("expect-media record.mp4 stream:0:codec_name=h264");
kvn.log("expect-media record.mp4 stream:1:codec_name=aac");
"record core ok";
