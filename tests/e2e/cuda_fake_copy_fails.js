// env: LD_LIBRARY_PATH=../../render/fake_cuda
// env: KVN_GPU_VENDOR=NVIDIA Corporation (stand-in driver)
// env: KVN_FAKE_CUDA_FAIL=cuMemcpy2D_v2
// env: KVN_FAKE_CUDA_LOG=fake_cuda.log
// The stand-in CUDA driver with every copy failing: the first capture
// surface's fill fails, the back end warns once and the Recording goes on
// with read-back frames. cuda_fake_copy_fails.check.sh judges the warning
// in kavren.log and the file's bars.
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
expectEqual(gpuSurfaces(), true, "capture surfaces before the first fill");

expectEqual(kvn.exec("StartRecording"), "", "the start");
waitFor(function () {
    return JSON.parse(kvn.hook("outputs.stats")).some(function (s) { return s.frames >= 50; });
}, 30000, "50 frames recorded");
expectEqual(gpuSurfaces(), false, "no surfaces after the failed fill");
expectEqual(kvn.exec("StopRecording"), "", "the stop");
waitFor(function () { return / finished: /.test(kvn.hook("outputs.log")); }, 15000, "the recording's end");
expectTrue(kvn.hook("outputs.log").indexOf(" error: ") < 0, "no error in " + kvn.hook("outputs.log"));
"cuda copy fails ok";
