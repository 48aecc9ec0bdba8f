// The GPU device on the machine's OpenGL, through each back end in turn:
// picture upload and conversion, blits per submit and read-back latency.
// Needs an X display (xvfb-run env QT_QPA_PLATFORM=xcb build-bench/bench/bench_gpu).
#include "bench_main.h"
#include "gpu_device.h"
#include "render/canvas.h"
#include "render/frame_context.h"
#include "render/input_pictures.h"
#include "render/gpu.h"
#include "sources/video_frame.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

using kvn::Gpu;

double msSince(std::chrono::steady_clock::time_point t)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t).count();
}

std::shared_ptr<kvn::VideoFrame> nv12Picture(int w, int h, std::uint8_t luma)
{
    auto bytes = std::make_shared<std::vector<std::uint8_t>>(std::size_t(w * h * 3 / 2), 128);
    std::fill(bytes->begin(), bytes->begin() + w * h, luma);
    auto f = std::make_shared<kvn::VideoFrame>();
    f->format = kvn::Nv12;
    f->width = w;
    f->height = h;
    f->planes[0] = bytes->data();
    f->planes[1] = bytes->data() + w * h;
    f->strides[0] = f->strides[1] = w;
    f->owner = bytes;
    return f;
}

// A 1080p NV12 picture that changes every frame, uploaded, converted and finished on the GPU.
void BM_UploadConvertNv12_1080p(benchmark::State& state)
{
    kvn::FrameContext frame;
    kvn::Canvas canvas;
    kvn::InputPictures uploads{frame, canvas};
    const auto pictures = std::vector{nv12Picture(1920, 1080, 60), nv12Picture(1920, 1080, 200)};
    std::uint64_t counter = 0;
    for (auto _ : state) {
        ++counter;
        const kvn::FeedSnapshot entry{.picture = pictures[counter % 2], .counter = counter};
        benchmark::DoNotOptimize(uploads.upload("cam", entry, false));
        Gpu::instance()->submit(true);
    }
}
BENCHMARK(BM_UploadConvertNv12_1080p)->Unit(benchmark::kMillisecond)->UseRealTime();

// 100 blits of a tenth-size quad (a 10 x 10 grid) into a 1080p target, one submit.
void BM_HundredBlitsPerSubmit(benchmark::State& state)
{
    Gpu& gpu = *Gpu::instance();
    kvn::FrameContext frame;
    kvn::Canvas canvas;
    kvn::InputPictures uploads{frame, canvas};
    kvn::CompositorTarget target;
    Gpu::makeTarget(target, 1920, 1080, kvn::TextureFormat::Rgba8);
    kvn::FeedSnapshot entry{.picture = nv12Picture(1920, 1080, 120), .counter = 1};
    kvn::GpuTex* source = uploads.upload("src", entry, false);
    gpu.submit(true);
    for (auto _ : state) {
        Gpu::beginTargetPass(target, true, {0, 0, 0, 1});
        for (int i = 0; i < 100; ++i)
            canvas.blitOver(source, canvas.pixelTransform(192 * (i % 10), 108 * (i / 10), 192, 108, -1, -1));
        gpu.submit(true);
    }
}
BENCHMARK(BM_HundredBlitsPerSubmit)->Unit(benchmark::kMillisecond)->UseRealTime();

// A 1080p RGBA read-back requested in one frame: how long and how many
// further frames (a clear each, as a render loop would submit) until it arrives.
void BM_ReadBackLatencyRgba1080p(benchmark::State& state)
{
    Gpu& gpu = *Gpu::instance();
    kvn::CompositorTarget target;
    Gpu::makeTarget(target, 1920, 1080, kvn::TextureFormat::Rgba8);
    kvn::CompositorTarget small;
    Gpu::makeTarget(small, 64, 64, kvn::TextureFormat::Rgba8);
    gpu.submit(true);
    double totalMs = 0;
    double totalFrames = 0;
    for (auto _ : state) {
        bool arrived = false;
        Gpu::beginTargetPass(target, true, {0.5f, 0, 0, 1});
        gpu.readBack(target.texture, [&](const QByteArray& px) { arrived = px.size() == 1920 * 1080 * 4; });
        const auto start = std::chrono::steady_clock::now();
        gpu.submit(false);
        int frames = 0;
        while (!arrived) {
            gpu.pollFrames();
            if (arrived)
                break;
            Gpu::beginTargetPass(small, true, {0, 0, 0, 1});
            gpu.submit(false);
            ++frames;
        }
        totalMs += msSince(start);
        totalFrames += frames;
    }
    gpu.submit(true);
    state.counters["latency_ms"] = totalMs / double(state.iterations());
    state.counters["frames_later"] = totalFrames / double(state.iterations());
}
BENCHMARK(BM_ReadBackLatencyRgba1080p)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    return kvn::bench::runOnBothBackends(argc, argv);
}
