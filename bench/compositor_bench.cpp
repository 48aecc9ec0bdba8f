// The compositor's reference benchmark: whole frames rendered inline (no
// render thread) for fixed scenes of 1, 4 and 8 changing 1080p NV12 inputs,
// each drawn into its own view, with one NV12 and one BGRA capture of the
// output polled every frame by a frame hook, at 720p and 1080p. 30 warm-up
// frames, then 300 measured ones: median and 95th percentile frame time,
// and a checksum of the captured output so that skipped work cannot look
// fast. Needs an X display:
// xvfb-run -a env QT_QPA_PLATFORM=xcb build-bench/bench/bench_compositor
#include "render/compositor.h"
#include "render/gpu.h"
#include "render/render_plan.h"
#include "sources/video_frame.h"

#include <QGuiApplication>
#include <QSurfaceFormat>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

using kvn::Gpu;

constexpr int kWarmUp = 30;
constexpr int kMeasured = 300;

// A 1080p NV12 picture: a luma ramp shifted by `phase`, chroma by the input.
std::shared_ptr<kvn::VideoFrame> nv12Picture(int input, int phase)
{
    constexpr int w = 1920;
    constexpr int h = 1080;
    auto bytes = std::make_shared<std::vector<std::uint8_t>>(std::size_t(w * h * 3 / 2));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            (*bytes)[std::size_t(y * w + x)] = std::uint8_t(16 + (x + y + phase * 37) % 220);
    for (std::size_t i = std::size_t(w * h); i < bytes->size(); i += 2) {
        (*bytes)[i] = std::uint8_t(64 + input * 16);
        (*bytes)[i + 1] = std::uint8_t(192 - input * 16);
    }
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

std::uint64_t fnv1a(std::uint64_t hash, const std::vector<std::uint8_t>& bytes)
{
    for (const std::uint8_t b : bytes)
        hash = (hash ^ b) * 1099511628211ull;
    return hash;
}

double percentile(std::vector<double> values, double p)
{
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, std::size_t(p * double(values.size() - 1) + 0.5))];
}

void BM_CompositorFrame(benchmark::State& state)
{
    const int inputs = int(state.range(0));
    const int height = int(state.range(1));
    const int width = height * 16 / 9;

    kvn::Compositor compositor;
    std::string error;
    if (!compositor.init(&error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    compositor.setOutputSize(width, height);

    // Two pictures an input, alternating, so that every frame uploads and converts anew.
    auto frameState = std::make_shared<kvn::FrameState>();
    std::vector<std::array<std::shared_ptr<kvn::VideoFrame>, 2>> pictures;
    for (int i = 0; i < inputs; ++i) {
        kvn::InputState in;
        in.key = "cam" + std::to_string(i);
        in.type = "Capture";
        in.number = i + 1;
        frameState->indexByKey[in.key] = i;
        frameState->inputs.push_back(in);
        pictures.push_back({nv12Picture(i, 0), nv12Picture(i, 1)});
    }

    std::vector<std::uint8_t> nv12;
    std::vector<std::uint8_t> bgra;
    int polled = 0;
    compositor.addFrameHook([&](std::int64_t, double) {
        polled += compositor.pollCapture("bench-nv12", kvn::ViewKind{}, width, height, 2, nv12) ? 1 : 0;
        polled += compositor.pollCapture("bench-bgra", kvn::ViewKind{}, width, height, 1, bgra) ? 1 : 0;
    });

    std::vector<double> times;
    for (auto _ : state) {
        times.clear();
        for (int f = 0; f < kWarmUp + kMeasured; ++f) {
            auto s = std::make_shared<kvn::FrameState>(*frameState);
            for (int i = 0; i < inputs; ++i)
                s->feeds["cam" + std::to_string(i)] =
                    kvn::FeedSnapshot{.picture = pictures[std::size_t(i)][std::size_t(f % 2)], .counter = std::uint64_t(f + 1)};
            kvn::RenderPlan plan;
            plan.main.programme = "cam0";
            plan.previewInput = inputs > 1 ? "cam1" : "cam0";
            for (const auto& in : s->inputs)
                plan.inputViews.push_back(in.key);
            plan.frameState = std::move(s);
            const auto start = std::chrono::steady_clock::now();
            compositor.submit(std::move(plan));
            const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            if (f >= kWarmUp)
                times.push_back(ms);
        }
        double total = 0;
        for (const double t : times)
            total += t;
        state.SetIterationTime(total / 1000.0);
    }
    Gpu::instance()->submit(true);
    state.counters["median_ms"] = percentile(times, 0.5);
    state.counters["p95_ms"] = percentile(times, 0.95);
    state.counters["checksum"] = double(fnv1a(fnv1a(14695981039346656037ull, nv12), bgra) % 1000000007ull);
    state.counters["polled"] = polled;
}
BENCHMARK(BM_CompositorFrame)
    ->ArgNames({"inputs", "lines"})
    ->ArgsProduct({{1, 4, 8}, {720, 1080}})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    QSurfaceFormat format;
    format.setVersion(3, 3);
    format.setProfile(QSurfaceFormat::CoreProfile);
    QSurfaceFormat::setDefaultFormat(format);
    QGuiApplication app(argc, argv);
    std::string error;
    std::unique_ptr<Gpu> gpu = Gpu::create(&error);
    if (!gpu) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    Gpu::setInstance(gpu.get());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    gpu->shutdown();
    Gpu::setInstance(nullptr);
    return 0;
}
