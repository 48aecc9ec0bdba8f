// env: KVN_GPU_VENDOR=NVIDIA Corporation (stand-in driver)
// An NVIDIA vendor text without any CUDA driver on the library path: no
// capture surfaces and not a word about CUDA (cuda_absent.check.sh reads
// kavren.log); a Recording in "MP4 NVENC AAC" takes read-back frames.
kvn.updateSettings(JSON.stringify({
    display: {outputSize: "640x360", frameRate: "PAL 25p"},
    recording: {folder: "rec", filenameFormat: "{0}", recorders: [
        {format: "FFMPEG", ffmpegCodec: "MP4 NVENC AAC", filename: "nvenc", size: "", frameRate: "", hwEncoder: true}]}
}));
var bars = kvn.addInput("ColourBars", "{}");
expectEqual(kvn.exec("Cut", bars), "", "the cut to the bars");
function gpuSurfaces() {
    return JSON.parse(kvn.sourceStats(bars)).gpuSurfaces;
}
waitFor(function () { return gpuSurfaces() !== undefined; }, "the bars' source");
expectEqual(gpuSurfaces(), false, "no surfaces without a driver");
expectEqual(kvn.exec("StartRecording"), "", "the start");
waitFor(function () {
    return JSON.parse(kvn.hook("outputs.stats")).some(function (s) { return s.frames >= 50; });
}, 30000, "50 frames recorded (the judge reads the picture at 1 s)");
expectEqual(kvn.exec("StopRecording"), "", "the stop");
waitFor(function () { return / finished: /.test(kvn.hook("outputs.log")); }, 15000, "the recording's end");
kvn.log("expect-media rec/nvenc.mp4 stream:v:0:codec_name=h264");
"cuda absent ok";
