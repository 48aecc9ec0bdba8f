// The CUDA capture path against the tests' stand-in driver: per 1080p frame
// of a changing picture, the Output drawn into an NV12 capture surface,
// filled after the frame and downloaded as an encoder without NVENC does
// (BM_SurfaceFillDownload), beside Compositor::readImage of the same view
// (BM_ReadImage, the CPU read-back floor) and the NV12 read-back capture an
// encoder takes without CUDA (BM_Nv12ReadBack). The stand-in's copies are
// host copies (glGetTexImage and memcpy), so the figures show the layer's
// own overhead only, not a card's speed. Needs an X display and the
// stand-in on the library path:
// LD_LIBRARY_PATH=build/tests/render/fake_cuda xvfb-run -a env QT_QPA_PLATFORM=xcb build/bench/bench_cuda_interop
#include "bench_main.h"
#include "app/call_gate.h"
#include "render/compositor.h"
#include "render/gl/cuda_gl.h"
#include "render/gl/gl_gpu.h"
#include "render/render_plan.h"
#include "sources/video_frame.h"

#include <QImage>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <map>

namespace {

using namespace kvn;

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
const ViewKind kOutput{};

struct Rig {
    std::unique_ptr<GlGpu> gpu;
    std::unique_ptr<Compositor> compositor;
    FrameState state;
    std::uint64_t counter = 0;

    ~Rig()
    {
        compositor.reset();
        if (gpu) {
            gpu->makeCurrent();
            gpu->shutdown();
        }
        Gpu::setInstance(nullptr);
    }

    // The next frame with a new picture (a shifted ramp), drawn inline.
    void frame()
    {
        auto picture = VideoFrame::allocate(Rgba, kWidth, kHeight);
        const std::uint8_t shade = std::uint8_t(counter * 7);
        for (int y = 0; y < kHeight; ++y) {
            std::uint8_t* row = picture->planes[0] + std::size_t(y) * std::size_t(picture->strides[0]);
            for (int x = 0; x < kWidth; ++x) {
                row[4 * x] = std::uint8_t(x + shade);
                row[4 * x + 1] = std::uint8_t(y);
                row[4 * x + 2] = shade;
                row[4 * x + 3] = 255;
            }
        }
        state.feeds["ramp"] = FeedSnapshot{.picture = picture, .counter = ++counter};
        RenderPlan plan;
        plan.main.programme = "ramp";
        plan.frameState = std::make_shared<FrameState>(state);
        compositor->submit(plan);
    }
};

Rig* rig = nullptr;

std::unique_ptr<Rig> makeRig()
{
    // The stand-in stands beside Mesa only while the harness runs.
    setHarnessRunning(true);
    setenv("KVN_GPU_VENDOR", "NVIDIA Corporation (stand-in driver)", 1);
    auto r = std::make_unique<Rig>();
    r->gpu = std::make_unique<GlGpu>();
    std::string error;
    if (!r->gpu->open(&error) || !r->gpu->cudaSurfaces()) {
        std::fprintf(stderr, "no CUDA capture surfaces (%s): is the stand-in driver on the library path?\n",
                     error.c_str());
        return nullptr;
    }
    Gpu::setInstance(r->gpu.get());
    r->compositor = std::make_unique<Compositor>();
    if (!r->compositor->init(&error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return nullptr;
    }
    r->compositor->setOutputSize(kWidth, kHeight);
    InputState input;
    input.key = input.title = "ramp";
    input.type = "Colour";
    input.number = 1;
    r->state.inputs.push_back(input);
    r->state.indexByKey["ramp"] = 0;
    return r;
}

void BM_SurfaceFillDownload(benchmark::State& state)
{
    std::vector<std::uint8_t> pixels;
    std::int64_t downloaded = 0;
    for (auto _ : state) {
        rig->compositor->takeCaptures("surface", kOutput, kWidth, kHeight, CaptureFormat::Nv12,
                                      [&](std::shared_ptr<void> surface, int) {
                                          if (static_cast<cudagl::Surface*>(surface.get())->download(pixels))
                                              ++downloaded;
                                      });
        rig->frame();
    }
    rig->compositor->dropCapture("surface");
    // About one a frame once the capture runs: the work measured was done.
    state.counters["downloads"] = benchmark::Counter(double(downloaded) / double(state.iterations()));
}
BENCHMARK(BM_SurfaceFillDownload)->Unit(benchmark::kMillisecond)->UseRealTime()->MinWarmUpTime(0.3);

void BM_ReadImage(benchmark::State& state)
{
    std::int64_t checksum = 0;
    for (auto _ : state) {
        rig->frame();
        const QImage image = rig->compositor->readImage(kOutput);
        checksum += image.isNull() ? 0 : qRed(image.pixel(kWidth / 2, kHeight / 2));
    }
    benchmark::DoNotOptimize(checksum);
}
BENCHMARK(BM_ReadImage)->Unit(benchmark::kMillisecond)->UseRealTime()->MinWarmUpTime(0.3);

void BM_Nv12ReadBack(benchmark::State& state)
{
    std::int64_t readBacks = 0;
    for (auto _ : state) {
        readBacks += rig->compositor->drainCapture("nv12", kOutput, kWidth, kHeight, CaptureFormat::Nv12,
                                                   [](std::vector<std::uint8_t>&, int) {});
        rig->frame();
    }
    rig->compositor->dropCapture("nv12");
    state.counters["readBacks"] = benchmark::Counter(double(readBacks) / double(state.iterations()));
}
BENCHMARK(BM_Nv12ReadBack)->Unit(benchmark::kMillisecond)->UseRealTime()->MinWarmUpTime(0.3);

}  // namespace

int main(int argc, char** argv)
{
    return kvn::bench::runGuiBenchmarks(argc, argv, rig, makeRig);
}
