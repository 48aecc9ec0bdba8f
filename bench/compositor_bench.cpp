// The compositor's reference benchmark: whole frames rendered inline (no
// render thread) for fixed scenes of 1, 4 and 8 changing 1080p NV12 inputs,
// each drawn into its own view; for a layered show of 8 inputs (one full
// frame, seven as its layers) whose pictures never change (stills) or all
// change every frame (changing), with the same work done in plain OpenGL as
// the floor (BM_Floor); for 200 still inputs with and without a 208x117
// thumbnail of each requested every frame (the main window's input cards);
// and for a scene of picture processing (a
// colour correction, a chroma key with a LUT, a running fade and a
// bordered, rounded picture-in-picture), with one NV12 and one BGRA capture
// of the output polled every frame by a frame hook, at 720p and 1080p; a
// "3 x 3" multiview of nine changing inputs at 1080p; and a full-screen
// screen's present of a 1080p picture (OpenGL only). 30
// warm-up frames, then 300 measured ones: median and 95th percentile frame
// time, and a checksum of the captured output so that skipped work cannot
// look fast. Every benchmark runs on the OpenGL back end, then on the RHI
// back end. Needs an X display:
// xvfb-run -a env QT_QPA_PLATFORM=xcb build-bench/bench/bench_compositor
#include "bench_main.h"
#include "compositor_floor.h"
#include "gpu_device.h"
#include "render/compositor.h"
#include "render/gpu.h"
#include "render/render_plan.h"
#include "render/target.h"
#include "smoke_run.h"
#include "sources/video_frame.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QWindow>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

using kvn::Gpu;

const int kWarmUp = kvn::bench::smokeOr(30, 3);
const int kMeasured = kvn::bench::smokeOr(300, 10);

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

// A compositor at the size of the run, with a frame hook that polls one NV12
// and one BGRA capture of the output every frame.
struct BenchCompositor {
    kvn::Compositor compositor;
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> nv12;
    std::vector<std::uint8_t> bgra;
    int polled = 0;

    bool open(benchmark::State& state, int lines)
    {
        height = lines;
        width = lines * 16 / 9;
        std::string error;
        if (!compositor.init(&error)) {
            state.SkipWithError(error.c_str());
            return false;
        }
        compositor.setOutputSize(width, height);
        compositor.addFrameHook([this](std::int64_t, double) {
            using kvn::CaptureFormat;
            polled += compositor.pollCapture("bench-nv12", kvn::ViewKind{}, width, height, CaptureFormat::Nv12, nv12);
            polled += compositor.pollCapture("bench-bgra", kvn::ViewKind{}, width, height, CaptureFormat::Bgra, bgra);
        });
        return true;
    }

    // Warm-up and measured frames of the plans `planFor` makes; the counters of the run.
    void run(benchmark::State& state, const std::function<kvn::RenderPlan(int frame)>& planFor)
    {
        std::vector<double> times;
        for (auto _ : state) {
            times.clear();
            for (int f = 0; f < kWarmUp + kMeasured; ++f) {
                kvn::RenderPlan plan = planFor(f);
                const auto start = std::chrono::steady_clock::now();
                compositor.submit(std::move(plan));
                const double ms =
                    std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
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
};

// The frame state of the inputs with their two alternating pictures, for frame f.
std::shared_ptr<kvn::FrameState> withPictures(const kvn::FrameState& inputs,
                                              const std::vector<std::array<std::shared_ptr<kvn::VideoFrame>, 2>>& pictures,
                                              int f)
{
    auto s = std::make_shared<kvn::FrameState>(inputs);
    for (std::size_t i = 0; i < s->inputs.size() && i < pictures.size(); ++i)
        s->feeds[s->inputs[i].key] =
            kvn::FeedSnapshot{.picture = pictures[i][std::size_t(f % 2)], .counter = std::uint64_t(f + 1)};
    return s;
}

kvn::InputState benchInput(kvn::FrameState& state, const std::string& key)
{
    kvn::InputState in;
    in.key = key;
    in.type = "Capture";
    in.number = int(state.inputs.size()) + 1;
    state.indexByKey[key] = std::int64_t(state.inputs.size());
    return in;
}

void BM_CompositorFrame(benchmark::State& state)
{
    const int inputs = int(state.range(0));
    BenchCompositor bench;
    if (!bench.open(state, int(state.range(1))))
        return;

    // Two pictures an input, alternating, so that every frame uploads and converts anew.
    kvn::FrameState frameState;
    std::vector<std::array<std::shared_ptr<kvn::VideoFrame>, 2>> pictures;
    for (int i = 0; i < inputs; ++i) {
        frameState.inputs.push_back(benchInput(frameState, "cam" + std::to_string(i)));
        pictures.push_back({nv12Picture(i, 0), nv12Picture(i, 1)});
    }
    bench.run(state, [&](int f) {
        kvn::RenderPlan plan;
        plan.main.programme = "cam0";
        plan.previewInput = inputs > 1 ? "cam1" : "cam0";
        for (const auto& in : frameState.inputs)
            plan.inputViews.push_back(in.key);
        plan.frameState = withPictures(frameState, pictures, f);
        return plan;
    });
}
BENCHMARK(BM_CompositorFrame)
    ->ArgNames({"inputs", "lines"})
    ->ArgsProduct({{1, 4, 8}, {720, 1080}})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The layered show: cam0 full frame with cam1..cam7 as its layers (tiles in
// the lower half), cam1 on preview; the pictures of every input change every
// frame, or never.
kvn::FrameState layeredShow()
{
    kvn::FrameState state;
    for (int i = 0; i < 8; ++i)
        state.inputs.push_back(benchInput(state, "cam" + std::to_string(i)));
    for (int i = 1; i < 8; ++i) {
        const kvn::bench::PipRect r = kvn::bench::pipRect(i);
        kvn::LayerState layer;
        layer.input = "cam" + std::to_string(i);
        layer.position.zoom = r.half;
        layer.position.panX = r.x;
        layer.position.panY = r.y;
        state.inputs.front().layers.push_back(layer);
    }
    return state;
}

void layeredShow(benchmark::State& state, bool changing)
{
    BenchCompositor bench;
    if (!bench.open(state, int(state.range(0))))
        return;
    const kvn::FrameState show = layeredShow();
    std::vector<std::array<std::shared_ptr<kvn::VideoFrame>, 2>> pictures;
    for (int i = 0; i < 8; ++i)
        pictures.push_back({nv12Picture(i, 0), nv12Picture(i, 1)});
    const auto still = withPictures(show, pictures, 0);
    bench.run(state, [&](int f) {
        kvn::RenderPlan plan;
        plan.main.programme = "cam0";
        plan.previewInput = "cam1";
        plan.frameState = changing ? withPictures(show, pictures, f) : std::make_shared<kvn::FrameState>(*still);
        return plan;
    });
}

// Nothing changes: after the first frame the compositor has nothing to draw.
void BM_CompositorStills(benchmark::State& state) { layeredShow(state, false); }
BENCHMARK(BM_CompositorStills)
    ->ArgNames({"lines"})
    ->Arg(720)
    ->Arg(1080)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// Every picture changes every frame: everything is uploaded, converted and drawn.
void BM_CompositorChanging(benchmark::State& state) { layeredShow(state, true); }
BENCHMARK(BM_CompositorChanging)
    ->ArgNames({"lines"})
    ->Arg(720)
    ->Arg(1080)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The main window's input list: 200 inputs showing still pictures, with
// (views 200) or without (views 0) a 208x117 thumbnail of each requested
// every frame, as the input cards ask for them; cam0 on air, cam1 on preview.
void BM_CompositorThumbnails(benchmark::State& state)
{
    constexpr int kInputs = 200;
    const int views = int(state.range(0));
    BenchCompositor bench;
    if (!bench.open(state, int(state.range(1))))
        return;
    kvn::FrameState show;
    for (int i = 0; i < kInputs; ++i)
        show.inputs.push_back(benchInput(show, "cam" + std::to_string(i)));
    const auto picture = nv12Picture(0, 0);
    auto still = std::make_shared<kvn::FrameState>(show);
    for (const auto& in : still->inputs)
        still->feeds[in.key] = kvn::FeedSnapshot{.picture = picture, .counter = 1};
    bench.run(state, [&](int) {
        for (int i = 0; i < views; ++i)
            benchmark::DoNotOptimize(bench.compositor.viewPicture(
                kvn::ViewKind{kvn::ViewKind::Input, "cam" + std::to_string(i)}, 208, 117));
        kvn::RenderPlan plan;
        plan.main.programme = "cam0";
        plan.previewInput = "cam1";
        for (int i = 0; i < views; ++i)
            plan.inputViews.push_back("cam" + std::to_string(i));
        plan.frameState = std::make_shared<kvn::FrameState>(*still);
        return plan;
    });
}
BENCHMARK(BM_CompositorThumbnails)
    ->ArgNames({"views", "lines"})
    ->Args({0, 1080})
    ->Args({200, 1080})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// Multiview 1 in the "3 x 3" layout: nine changing 1080p NV12 inputs, each
// tile with its label, the first two with tally borders and meters, drawn
// every frame and read back (the output capture hook polls the multiview's
// work through the output; the checksum covers a BGRA capture of the multiview).
void BM_CompositorMultiview(benchmark::State& state)
{
    BenchCompositor bench;
    if (!bench.open(state, int(state.range(0))))
        return;
    kvn::FrameState show;
    std::vector<std::array<std::shared_ptr<kvn::VideoFrame>, 2>> pictures;
    kvn::MultiviewOverlay overlay;
    overlay.layout = 5;
    for (int i = 0; i < 9; ++i) {
        show.inputs.push_back(benchInput(show, "cam" + std::to_string(i)));
        pictures.push_back({nv12Picture(i, 0), nv12Picture(i, 1)});
        kvn::MultiviewTile tile{.view = "cam" + std::to_string(i), .label = std::to_string(i + 1) + " Camera"};
        tile.tally = i == 0 ? kvn::TileTally::Programme : i == 1 ? kvn::TileTally::Preview : kvn::TileTally::None;
        if (i < 2)
            tile.levelLeft = tile.levelRight = 0.25f;
        overlay.tiles.push_back(tile);
    }
    std::vector<std::uint8_t> mosaic;
    bench.compositor.addFrameHook([&](std::int64_t, double) {
        bench.compositor.pollCapture("bench-multiview", kvn::ViewKind{kvn::ViewKind::Multiview}, bench.width,
                                     bench.height, kvn::CaptureFormat::Bgra, mosaic);
    });
    bench.run(state, [&](int f) {
        kvn::RenderPlan plan;
        plan.main.programme = "cam0";
        plan.previewInput = "cam1";
        plan.multiview1 = overlay;
        plan.frameState = withPictures(show, pictures, f);
        return plan;
    });
    state.counters["checksum"] = double(fnv1a(14695981039346656037ull, mosaic) % 1000000007ull);
}
BENCHMARK(BM_CompositorMultiview)
    ->ArgNames({"lines"})
    ->Arg(1080)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// A full-screen screen's present: a 1080p texture drawn by the window
// program into a 1920 x 1080 window and swapped, on a thread of its own as
// the screen thread does it (OpenGL only).
void BM_ScreenPresent(benchmark::State& state)
{
    Gpu* gpu = Gpu::instance();
    if (!gpu || !gpu->isOpenGL()) {
        state.SkipWithError("window outputs need the OpenGL device");
        return;
    }
    QWindow window;
    window.setSurfaceType(QSurface::OpenGLSurface);
    window.resize(1920, 1080);
    window.show();
    QCoreApplication::processEvents();
    void* output = gpu->newWindowOutput(&window);
    gpu->setOutputSize(output, 1920, 1080);
    kvn::CompositorTarget picture;
    Gpu::makeTarget(picture, 1920, 1080, kvn::TextureFormat::Rgba8);
    Gpu::beginTargetPass(picture, true, {0.2f, 0.4f, 0.6f, 1});
    gpu->submit(true);
    std::vector<double> times;
    for (auto _ : state) {
        times.clear();
        const std::shared_ptr<void> retained = gpu->retain(picture.texture);
        std::thread screen([&] {
            for (int f = 0; f < kWarmUp + kMeasured; ++f) {
                const auto start = std::chrono::steady_clock::now();
                const bool shown = gpu->present(output, retained, 1920, 1080, f % 2 == 0);
                const double ms =
                    std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
                if (shown && f >= kWarmUp)
                    times.push_back(ms);
            }
            gpu->closeWindowOutput(output);
        });
        screen.join();
        double total = 0;
        for (const double t : times)
            total += t;
        state.SetIterationTime(total / 1000.0);
    }
    gpu->deleteWindowOutput(output);
    gpu->makeCurrent();
    if (times.empty()) {
        state.SkipWithError("nothing was presented");
        return;
    }
    state.counters["median_ms"] = percentile(times, 0.5);
    state.counters["p95_ms"] = percentile(times, 0.95);
}
BENCHMARK(BM_ScreenPresent)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// The same work as BM_CompositorChanging in plain OpenGL on a context of its own.
void BM_Floor(benchmark::State& state)
{
    const int lines = int(state.range(0));
    kvn::bench::FloorRenderer floor;
    if (!floor.open(lines * 16 / 9, lines, 1920, 1080)) {
        state.SkipWithError("no OpenGL 3.3 context");
        return;
    }
    std::vector<std::array<std::shared_ptr<kvn::VideoFrame>, 2>> pictures;
    for (int i = 0; i < 8; ++i)
        pictures.push_back({nv12Picture(i, 0), nv12Picture(i, 1)});
    std::vector<double> times;
    for (auto _ : state) {
        times.clear();
        for (int f = 0; f < kWarmUp + kMeasured; ++f) {
            std::vector<const std::uint8_t*> planes;
            for (const auto& p : pictures)
                planes.push_back(static_cast<const std::uint8_t*>(p[std::size_t(f % 2)]->planes[0]));
            const auto start = std::chrono::steady_clock::now();
            floor.frame(planes);
            const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            if (f >= kWarmUp)
                times.push_back(ms);
        }
        double total = 0;
        for (const double t : times)
            total += t;
        state.SetIterationTime(total / 1000.0);
    }
    floor.finish();
    state.counters["median_ms"] = percentile(times, 0.5);
    state.counters["p95_ms"] = percentile(times, 0.95);
    state.counters["checksum"] = double(fnv1a(fnv1a(14695981039346656037ull, floor.nv12), floor.bgra) % 1000000007ull);
}
BENCHMARK(BM_Floor)
    ->ArgNames({"lines"})
    ->Arg(720)
    ->Arg(1080)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The fade show's frame (e2e fade_show): a Fade between two pictures that
// stand still, running over 25 frames again and again, the output read
// back every frame; BM_CompositorStills beside it draws standing pictures
// without a transition.
void BM_CompositorStandingFade(benchmark::State& state)
{
    BenchCompositor bench;
    if (!bench.open(state, int(state.range(0))))
        return;
    kvn::FrameState frameState;
    frameState.inputs.push_back(benchInput(frameState, "from"));
    frameState.inputs.push_back(benchInput(frameState, "to"));
    const std::vector<std::array<std::shared_ptr<kvn::VideoFrame>, 2>> pictures = {
        {nv12Picture(0, 0), nv12Picture(0, 0)}, {nv12Picture(1, 0), nv12Picture(1, 0)}};
    auto standing = std::make_shared<kvn::FrameState>(frameState);
    for (std::size_t i = 0; i < standing->inputs.size(); ++i)
        standing->feeds[standing->inputs[i].key] = kvn::FeedSnapshot{.picture = pictures[i][0], .counter = 1};
    bench.run(state, [&](int f) {
        kvn::RenderPlan plan;
        plan.main.programme = "from";
        plan.main.transition =
            kvn::TransitionPlan{.from = "from", .to = "to", .effect = 0, .position = double(f % 25 + 1) / 26.0};
        plan.previewInput = "to";
        plan.frameState = standing;
        return plan;
    });
}
BENCHMARK(BM_CompositorStandingFade)
    ->ArgNames({"lines"})
    ->Arg(720)
    ->Arg(1080)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// A 33-point ".cube" that warms the picture, written once for the run.
std::string warmingLut()
{
    static const std::string path = [] {
        std::string text = "LUT_3D_SIZE 33\n";
        for (int b = 0; b < 33; ++b)
            for (int g = 0; g < 33; ++g)
                for (int r = 0; r < 33; ++r)
                    text += std::to_string(std::min(1.0, r / 32.0 * 1.1)) + " " + std::to_string(g / 32.0) + " "
                            + std::to_string(b / 32.0 * 0.9) + "\n";
        const std::string file = QDir::temp().filePath(QStringLiteral("kvn-bench-warm.cube")).toStdString();
        QFile out(QString::fromStdString(file));
        if (out.open(QIODevice::WriteOnly))
            out.write(text.data(), qint64(text.size()));
        return file;
    }();
    return path;
}

// A show at work: a colour-corrected camera fading into a keyed camera with
// a LUT, and a bordered, rounded picture-in-picture overlay of a third.
void BM_CompositorEffectsScene(benchmark::State& state)
{
    BenchCompositor bench;
    if (!bench.open(state, int(state.range(0))))
        return;

    kvn::FrameState frameState;
    kvn::InputState corrected = benchInput(frameState, "corrected");
    corrected.colourCorrection.liftY = 0.05;
    corrected.colourCorrection.gain = {1.1, 1.0, 0.9};
    corrected.colourCorrection.saturation = 0.2;
    frameState.inputs.push_back(corrected);
    kvn::InputState keyed = benchInput(frameState, "keyed");
    keyed.colourKey.enabled = true;
    keyed.colourKey.chromaFilter = true;
    keyed.effects.push_back(kvn::EffectState{.id = "lut", .type = "LUT", .enabled = true, .strength = 1.0,
                                            .file = warmingLut(), .crop = {}});
    frameState.inputs.push_back(keyed);
    frameState.inputs.push_back(benchInput(frameState, "pip"));
    std::vector<std::array<std::shared_ptr<kvn::VideoFrame>, 2>> pictures;
    for (int i = 0; i < 3; ++i)
        pictures.push_back({nv12Picture(i, 0), nv12Picture(i, 1)});

    kvn::OverlayLayer pip{.input = "pip", .settings = {}, .visibility = 1, .effect = 0};
    pip.settings.type = "PictureInPicture";
    pip.settings.border = {.colour = "#FFFFFF", .thickness = 6, .radius = 24};
    bench.run(state, [&](int f) {
        kvn::RenderPlan plan;
        plan.main.programme = "corrected";
        plan.main.transition = kvn::TransitionPlan{
            .from = "corrected", .to = "keyed", .effect = 0, .position = double(f % 60) / 60.0};
        plan.main.overlays = {pip};
        plan.previewInput = "keyed";
        plan.frameState = withPictures(frameState, pictures, f);
        return plan;
    });
}
BENCHMARK(BM_CompositorEffectsScene)
    ->ArgNames({"lines"})
    ->Arg(720)
    ->Arg(1080)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    return kvn::bench::runOnBothBackends(argc, argv);
}
