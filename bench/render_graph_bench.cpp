// The Render Graph's costs: a snapshot of a full ring of frame records (the
// window takes one every 100 ms; target 1 ms) against copying as many plain
// records, the summary of 2032 records, and one paint of the graph with 600
// frames (target 5 ms) against the floor of filling its background and 600
// bars in one call. Needs an X display for the widget:
// xvfb-run -a env QT_QPA_PLATFORM=xcb build-bench/bench/bench_render_graph
#include "render/frame_stats.h"
#include "render/render_graph.h"
#include "ui/rendergraph/graph_view.h"

#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

#include <limits>
#include <vector>

namespace {

constexpr std::int64_t kMs = 1'000'000;
constexpr std::int64_t kNow = 100'000 * kMs;

// `count` frames at 29.97 fps up to now, with some hooks, flywheel and late frames.
std::vector<kvn::FrameSample> samples(int count)
{
    std::vector<kvn::FrameSample> out;
    for (int i = 0; i < count; ++i) {
        kvn::FrameSample s;
        s.index = i;
        s.t = kNow - std::int64_t((count - i) * 33.37 * kMs) + (i % 50 == 0 ? 20 * kMs : 0);
        s.n = i;
        s.render = 3 + float(i % 7);
        s.hooks = float(i % 3);
        s.other = i % 11 == 0 ? 0.5f : 0;
        s.budget = 33.37f;
        s.flags = i % 97 == 0 ? kvn::FrameFlywheel : 0;
        out.push_back(s);
    }
    return out;
}

void BM_FrameRecordsSinceFullRing(benchmark::State& state)
{
    kvn::FrameStats stats;
    for (const kvn::FrameSample& s : samples(3000))
        stats.write(s);
    for (auto _ : state)
        benchmark::DoNotOptimize(stats.recordsSince(std::numeric_limits<std::int64_t>::min()));
}
BENCHMARK(BM_FrameRecordsSinceFullRing)->Unit(benchmark::kMicrosecond);

// The floor: copying as many plain records, without sequence words.
void BM_FloorCopy2032Records(benchmark::State& state)
{
    const std::vector<kvn::FrameSample> ring = samples(2032);
    for (auto _ : state) {
        std::vector<kvn::FrameSample> copy(ring);
        benchmark::DoNotOptimize(copy.data());
    }
}
BENCHMARK(BM_FloorCopy2032Records)->Unit(benchmark::kMicrosecond);

void BM_SummarizeFrames2032(benchmark::State& state)
{
    const std::vector<kvn::FrameSample> records = samples(2032);
    for (auto _ : state)
        benchmark::DoNotOptimize(kvn::summarizeFrames(records, kNow));
}
BENCHMARK(BM_SummarizeFrames2032)->Unit(benchmark::kMicrosecond);

void BM_GraphViewPaint600(benchmark::State& state)
{
    kvn::GraphView view;
    view.resize(976, 300);
    view.setFrames(samples(600), kNow, 0);
    QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
    view.render(&image);  // the cached background drawn once
    for (auto _ : state)
        view.render(&image);
    state.counters["paintMs"] = view.property("paintMs").toDouble();
}
BENCHMARK(BM_GraphViewPaint600)->Unit(benchmark::kMillisecond);

// The floor of a paint: the background and 600 bars filled in one call.
void BM_FloorPaint600Bars(benchmark::State& state)
{
    QImage image(976, 300, QImage::Format_ARGB32_Premultiplied);
    std::vector<QRect> bars;
    for (int i = 0; i < 600; ++i)
        bars.emplace_back(78 + i * 888 / 600, 100 + i % 40, 1, 100);
    for (auto _ : state) {
        QPainter p(&image);
        p.fillRect(image.rect(), QColor(0x0E, 0x12, 0x16));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x3D, 0x9B, 0xE9));
        p.drawRects(bars.data(), int(bars.size()));
    }
}
BENCHMARK(BM_FloorPaint600Bars)->Unit(benchmark::kMillisecond);

}  // namespace
