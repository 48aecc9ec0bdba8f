// Every recorder format for two seconds each, two at once (Recording and
// Recording 2), in a 50p show: the judge (ffprobe, after the run) checks
// codec, container, tracks and, for DV, the PAL picture; VC-3 records
// float master audio.
var rows = [
    // file, recorder settings, audio setting, expected [stream:entry=value ...]
    ["mp4", {format: "MP4"}, null, ["format:format_name=mov,mp4,m4a,3gp,3g2,mj2", "stream:v:0:codec_name=h264", "stream:a:0:codec_name=aac"]],
    ["hevc", {format: "MP4", profile: "HEVCMain"}, null, ["stream:v:0:codec_name=hevc", "stream:a:0:codec_name=aac"]],
    ["dv", {format: "AVI", aviCodec: "DV Video Encoder"}, null, ["format:format_name=avi", "stream:v:0:codec_name=dvvideo", "stream:v:0:width=720", "stream:v:0:height=576", "stream:v:0:r_frame_rate=25/1", "stream:a:0:codec_name=pcm_s16le"]],
    ["yuv", {format: "AVI", aviCodec: "YUV 4:2:2 Uncompressed", aviFormat: "MKV"}, null, ["format:format_name=matroska,webm", "stream:v:0:codec_name=rawvideo", "stream:a:0:codec_name=pcm_s16le"]],
    ["mjpeg", {format: "AVI", aviCodec: "MJPEG Encoder DMO"}, null, ["format:format_name=avi", "stream:v:0:codec_name=mjpeg", "stream:a:0:codec_name=pcm_s16le"]],
    ["own", {format: "vMix AVI", vmixAviQuality: "SQ"}, null, ["format:format_name=avi", "stream:v:0:codec_name=mjpeg"]],
    ["wmv", {format: "WMV", wmvCodec: "WMV2"}, null, ["format:format_name=asf", "stream:v:0:codec_name=wmv2", "stream:a:0:codec_name=wmav2", "stream:a:0:channels=2"]],
    ["x264", {format: "FFMPEG", ffmpegCodec: "MP4 x264 AAC"}, null, ["stream:v:0:codec_name=h264", "stream:a:0:codec_name=aac"]],
    ["prores", {format: "FFMPEG", ffmpegCodec: "ProRes"}, "32 Bit Float", ["format:format_name=mov,mp4,m4a,3gp,3g2,mj2", "stream:v:0:codec_name=prores", "stream:a:0:codec_name=pcm_f32le"]],
    ["vc3", {format: "FFMPEG", ffmpegCodec: "VC-3"}, "32 Bit Float", ["format:format_name=mxf", "stream:v:0:codec_name=dnxhd", "stream:a:0:codec_name=pcm_s24le"]],
    ["mpegts", {format: "FFMPEG"}, null, ["format:format_name=mpegts", "stream:v:0:codec_name=mpeg2video", "stream:a:0:codec_name=mp2"]],
    ["mpg", {format: "FFMPEG", ffmpegFormat: "Program Stream (mpg)"}, null, ["format:format_name=mpeg", "stream:v:0:codec_name=mpeg2video", "stream:a:0:codec_name=mp2"]],
];
var red = kvn.addInput("Colour", '{"colour":"#FF0000"}');
expectEqual(kvn.exec("Cut", red), "", "the cut to red");
kvn.exec("AudioTestTone", "", "Master,Tone");
var extensions = {mp4: "mp4", hevc: "mp4", dv: "avi", yuv: "mkv", mjpeg: "avi", own: "avi", wmv: "wmv", x264: "mp4",
                  prores: "mov", vc3: "mxf", mpegts: "ts", mpg: "mpg"};
var finished = 0;
function recorderOf(row, second) {
    var recorder = row[1];
    recorder.filename = row[0];
    recorder.size = "";
    recorder.frameRate = "";
    recorder.hwEncoder = false;
    if (second)
        recorder.enabled = true;
    return recorder;
}
// The rows in pairs; a pair's audio setting is its first row's or its
// second's (the two rows asking for float audio make one pair).
for (var at = 0; at < rows.length; at += 2) {
    var pair = rows.slice(at, at + 2);
    var names = pair.map(function (row) { return row[0]; }).join(" and ");
    kvn.updateSettings(JSON.stringify({
        display: {outputSize: "640x360", frameRate: "PAL 50p"},
        audio: {bitRate: pair[0][2] || (pair[1] && pair[1][2]) || "16 Bit PCM"},
        recording: {folder: "rec", filenameFormat: "{0}",
                    recorders: pair.map(function (row, i) { return recorderOf(row, i === 1); })}}));
    expectEqual(kvn.exec("StartRecording"), "", names + ": the start");
    kvn.sleep(2000);
    expectEqual(kvn.exec("StopRecording"), "", names + ": the stop");
    finished += pair.length;
    waitFor(function () { return (kvn.hook("outputs.log").match(/ finished: /g) || []).length >= finished; }, 10000,
            names + " finished");
    if (kvn.hook("outputs.log").indexOf(" error: ") >= 0)
        throw new Error(names + ": " + kvn.hook("outputs.log"));
    pair.forEach(function (row) {
        var file = "rec/" + row[0] + "." + extensions[row[0]];
        expectEqual(kvn.fileExists(file), true, file);
        row[3].forEach(function (fact) { kvn.log("expect-media " + file + " " + fact); });
    });
}
"record formats ok";
