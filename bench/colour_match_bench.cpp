// The colour match's costs on the GUI thread: findChart and measurePatches
// on a 1080p picture, refineCorners in its worst case (every trial of every step
// evaluated), fitChartMatch on a camera whose channels bleed 85 % into
// each other (the matrix is stiffened over several attempts), and writeCube(33) beside ffmpeg's lut3d reading the same
// file (ffmpeg's start-up taken off; the ratio is printed); and the window's
// freeze, six read-backs of a 1080p input's own picture from the compositor,
// beside findChart, which follows it on the same GUI thread (the ratio is
// printed). Needs an X display for the compositor:
// xvfb-run -a env QT_QPA_PLATFORM=xcb build-bench/bench/bench_colour_match
#include "ui/colourmatch/chart_correction.h"
#include "ui/colourmatch/chart_finder.h"
#include "ui/colourmatch/chart_fit.h"
#include "ui/colourmatch/chart_measurement.h"
#include "ui/colourmatch/colour_charts.h"
#include "gpu_device.h"
#include "render/compositor.h"
#include "render/render_plan.h"
#include "render/view_kind.h"
#include "sources/video_frame.h"

#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QSurfaceFormat>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

const kvn::ColourChart& classic() { return *kvn::findColourChart(std::string_view("ColorCheckerClassic")); }

// An axis-aligned chart of flat patches, `pitch` px apart, patch 0's centre
// at (left, top).
struct BenchChart {
    kvn::ChartPicture picture;
    kvn::ChartCorners corners;
};

BenchChart paintedChart(int width, int height, double left, double top, double pitch, bool busySurround = false)
{
    const kvn::ColourChart& chart = classic();
    const auto targets = kvn::chartTargets(chart);
    BenchChart painted{{width, height, std::vector<float>(std::size_t(width) * std::size_t(height) * 3, 0.05f)}, {}};
    const double half = chart.patchSize * pitch / 2;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            float* px = painted.picture.pixels.data() + (std::size_t(y) * std::size_t(width) + std::size_t(x)) * 3;
            // A scene around the chart's dark board that changes within a few pixels.
            if (busySurround && (x < left - pitch || x > left + (chart.columns - 0.0) * pitch || y < top - pitch
                                 || y > top + (chart.rows - 0.0) * pitch)) {
                px[0] = float(0.45 + 0.3 * std::sin(x * 0.31) * std::cos(y * 0.23));
                px[1] = float(0.5 + 0.25 * std::sin(x * 0.17 + y * 0.29));
                px[2] = float(0.4 + 0.3 * std::cos(x * 0.27 - y * 0.13));
                continue;
            }
            const int column = int(std::lround((x + 0.5 - left) / pitch));
            const int row = int(std::lround((y + 0.5 - top) / pitch));
            if (column < 0 || column >= chart.columns || row < 0 || row >= chart.rows
                || std::abs(x + 0.5 - left - column * pitch) > half || std::abs(y + 0.5 - top - row * pitch) > half)
                continue;
            for (std::size_t c = 0; c < 3; ++c)
                px[c] = float(targets[std::size_t(row * chart.columns + column)][c]);
        }
    const double right = left + (chart.columns - 1) * pitch;
    const double bottom = top + (chart.rows - 1) * pitch;
    painted.corners = {{{left / width, top / height}, {right / width, top / height}, {right / width, bottom / height},
                        {left / width, bottom / height}}};
    return painted;
}

void BM_MeasurePatches1080p(benchmark::State& state)
{
    const BenchChart chart = paintedChart(1920, 1080, 360, 240, 240);
    for (auto _ : state)
        benchmark::DoNotOptimize(kvn::measurePatches(chart.picture, classic(), chart.corners, {}));
}
BENCHMARK(BM_MeasurePatches1080p)->Unit(benchmark::kMillisecond);

// Handles a third of a pitch off: each step runs its three passes with
// every trial inside reach.
void BM_RefineCornersWorst1080p(benchmark::State& state)
{
    const BenchChart chart = paintedChart(1920, 1080, 360, 240, 240);
    double moved = 0;
    for (auto _ : state) {
        kvn::ChartCorners corners = chart.corners;
        for (kvn::ChartPoint& p : corners) {
            p[0] += 0.3 * 240 / 1920;
            p[1] -= 0.3 * 240 / 1080;
        }
        moved = kvn::refineCorners(chart.picture, classic(), corners, {});
    }
    state.counters["pitchesMoved"] = moved;
}
BENCHMARK(BM_RefineCornersWorst1080p)->Unit(benchmark::kMillisecond);

// A camera whose channels bleed 85 % into each other: the matrix that
// undoes it amplifies noise, so the fit stiffens it attempt by attempt.
void BM_FitChartMatchWorst(benchmark::State& state)
{
    std::vector<kvn::ColourTriple> targets;
    std::vector<kvn::ColourTriple> measured;
    for (const kvn::ColourTriple& t : kvn::chartTargets(classic())) {
        targets.push_back(t);
        const kvn::ColourTriple l = kvn::rec709ToLinear(t);
        const double mean = (l[0] + l[1] + l[2]) / 3;
        kvn::ColourTriple seen{};
        for (std::size_t c = 0; c < 3; ++c)
            seen[c] = kvn::linearToRec709(0.15 * l[c] + 0.85 * mean);
        measured.push_back(seen);
    }
    const std::vector<double> weights(24, 1.0);
    kvn::ChartMatch match;
    for (auto _ : state)
        match = kvn::fitChartMatch(classic(), measured, targets, weights, {});
    state.counters["noiseGain"] = match.noiseGain;
    state.counters["meanAfter"] = match.meanAfter;
}
BENCHMARK(BM_FitChartMatchWorst)->Unit(benchmark::kMillisecond);

// "Find Chart" on a 1080p picture with the chart filling half of it.
double findChartSeconds = 0;  // per call, for the freeze's ratio

void BM_FindChart1080p(benchmark::State& state)
{
    const BenchChart chart = paintedChart(1920, 1080, 560, 300, 160, true);
    bool found = false;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        kvn::ChartCorners corners{};
        found = kvn::findChart(chart.picture, classic(), corners);
    }
    findChartSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count()
                       / double(state.iterations());
    state.counters["found"] = found;
}
BENCHMARK(BM_FindChart1080p)->Unit(benchmark::kMillisecond)->Iterations(3);

double writeCubeSeconds = 0;

kvn::ChartCorrection someCorrection()
{
    kvn::ChartCorrection c;
    c.matrix = {{{1.2, -0.1, -0.1}, {-0.05, 1.1, -0.05}, {0.0, -0.2, 1.2}}};
    for (auto& curve : c.curves)
        for (int k = 0; k < kvn::kCurveEntries; ++k)
            curve[std::size_t(k)] = std::pow(float(k) / 32, 0.9f);
    return c;
}

void BM_WriteCube33(benchmark::State& state)
{
    const kvn::ChartCorrection correction = someCorrection();
    const auto start = std::chrono::steady_clock::now();
    std::int64_t runs = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(kvn::writeCube(correction, 33, "Camera 1 chart match"));
        ++runs;
    }
    writeCubeSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / double(runs);
}
BENCHMARK(BM_WriteCube33)->Unit(benchmark::kMillisecond);

double commandSeconds(const std::string& command)
{
    const auto start = std::chrono::steady_clock::now();
    if (std::system((command + " >/dev/null 2>&1").c_str()) != 0)
        return -1;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// ffmpeg reading the same 33-point file into its lut3d filter for one 2x2
// picture, less the same command without the filter.
void BM_FfmpegReadsCube33(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("match.cube");
    QFile file(path);
    const std::string text = kvn::writeCube(someCorrection(), 33, "Camera 1 chart match");
    if (!file.open(QIODevice::WriteOnly) || file.write(text.data(), qint64(text.size())) != qint64(text.size())) {
        state.SkipWithError("cannot write the cube");
        return;
    }
    file.close();
    const std::string base = "ffmpeg -nostdin -v error -f lavfi -i color=s=2x2 -frames:v 1 -pix_fmt rgb24 ";
    double total = 0;
    int runs = 0;
    for (auto _ : state) {
        const double with = commandSeconds(base + "-vf lut3d=" + path.toStdString() + " -f null -");
        const double without = commandSeconds(base + "-f null -");
        if (with < 0 || without < 0) {
            state.SkipWithError("ffmpeg did not run");
            return;
        }
        state.SetIterationTime(std::max(with - without, 0.0));
        total += std::max(with - without, 0.0);
        ++runs;
    }
    if (runs > 0 && writeCubeSeconds > 0)
        std::printf("writeCube(33) takes %.2f times as long as ffmpeg reading the file (%.2f ms against %.2f ms)\n",
                    writeCubeSeconds / (total / runs), writeCubeSeconds * 1e3, total / runs * 1e3);
}
BENCHMARK(BM_FfmpegReadsCube33)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

// The freeze: six read-backs of the input's own picture (an RGBA 1080p
// still), each converted to 8-bit RGBA as the window sums it.
void BM_FreezeReadBacks1080p(benchmark::State& state)
{
    kvn::Compositor compositor;
    std::string error;
    if (!compositor.init(&error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    compositor.setOutputSize(1920, 1080);
    auto pixels = std::make_shared<std::vector<std::uint8_t>>(std::size_t(1920) * 1080 * 4);
    for (std::size_t i = 0; i < pixels->size(); ++i)
        (*pixels)[i] = std::uint8_t(i % 4 == 3 ? 255 : (i * 7 / 4) % 251);
    auto frame = std::make_shared<kvn::VideoFrame>();
    frame->format = kvn::Rgba;
    frame->width = 1920;
    frame->height = 1080;
    frame->planes[0] = pixels->data();
    frame->strides[0] = 1920 * 4;
    frame->owner = pixels;
    auto frameState = std::make_shared<kvn::FrameState>();
    kvn::InputState chart;
    chart.key = "chart";
    chart.type = "Image";
    frameState->inputs.push_back(chart);
    frameState->indexByKey["chart"] = 0;
    frameState->feeds["chart"] = kvn::FeedSnapshot{.picture = frame, .counter = 1};
    kvn::RenderPlan plan;
    plan.main.programme = "chart";
    plan.frameState = frameState;
    compositor.submit(std::move(plan));
    const kvn::ViewKind view{.kind = kvn::ViewKind::Input, .name = "chart", .number = 2};
    double seconds = 0;
    std::int64_t bytes = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (int f = 0; f < 6; ++f) {
            const QImage image = compositor.readImage(view).convertToFormat(QImage::Format_RGBA8888);
            bytes += image.sizeInBytes();
        }
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["bytes"] = double(bytes);
    const double freeze = seconds / double(state.iterations());
    if (findChartSeconds > 0 && freeze > 0)
        std::printf("findChart takes %.2f times as long as the freeze's six read-backs (%.1f ms against %.1f ms)\n",
                    findChartSeconds / freeze, findChartSeconds * 1e3, freeze * 1e3);
}
BENCHMARK(BM_FreezeReadBacks1080p)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv)
{
    QSurfaceFormat format;
    format.setVersion(3, 3);
    format.setProfile(QSurfaceFormat::CoreProfile);
    QSurfaceFormat::setDefaultFormat(format);
    QGuiApplication app(argc, argv);
    const auto device = kvn::bench::GpuDevice::open();
    if (!device)
        return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
