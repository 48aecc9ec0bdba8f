// env: LD_LIBRARY_PATH=../../render/fake_cuda
// env: KVN_GPU_VENDOR=NVIDIA Corporation (stand-in driver)
// env: KVN_FAKE_CUDA_LOG=fake_cuda.log
// The OpenGL back end's CUDA paths on the real program, against the tests'
// stand-in CUDA driver (tests/render/fake_cuda) on the library path and an
// NVIDIA vendor text: the Output's NV12 captures become CUDA surfaces, and
// a Recording in "MP4 NVENC AAC" (NVENC cannot open here, so it falls back
// to libx264 with its notice) gets its pictures as downloaded surfaces.
// cuda_fake.check.sh judges the file's bars with ffmpeg and the driver's
// own counts of fills and downloads.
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
expectEqual(gpuSurfaces(), true, "capture surfaces with the stand-in driver");

expectEqual(kvn.exec("StartRecording"), "", "the start");
// Pictures encoded, not the repeats a busy machine adds (no surface is
// downloaded for those): the check counts two downloads a picture.
waitFor(function () {
    return JSON.parse(kvn.hook("outputs.stats")).some(function (s) { return s.frames - s.dropped >= 50; });
}, 30000, "50 pictures recorded");
expectEqual(kvn.exec("StopRecording"), "", "the stop");
waitFor(function () { return / finished: /.test(kvn.hook("outputs.log")); }, 15000, "the recording's end");
var log = kvn.hook("outputs.log");
expectTrue(/no hardware h264 encoder available \(.*\), encoding with libx264 on the CPU/.test(log),
           "NVENC's fallback notice in " + log);
expectTrue(log.indexOf(" error: ") < 0, "no error in " + log);
kvn.log("expect-media rec/nvenc.mp4 stream:v:0:codec_name=h264");
kvn.log("expect-media rec/nvenc.mp4 stream:v:0:width=640");
"cuda fake ok";
