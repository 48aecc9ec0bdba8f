// Multi-Box layouts on the GUI thread: one frame's step of 16 running
// morphs (16 inputs, ten moving layers each, one store patch per morph),
// read against the 16.7 ms frame of 60 frames/s; and the 21 gallery
// thumbnails of the Multi-Box Layouts window rebuilt for one Gap step.
// The preset history: the fingerprint of a 200-input show (taken whenever
// a version may be written) beside the plain JSON text of the same show,
// its floor; the listing of 1,000 versions in ten preset folders; and an
// automatic version written on the GUI thread against handed to the
// history's own thread.
// A placeholder's slate drawn at 1080p beside a fill of a picture of that
// size, its floor.
// Needs an X display for the thumbnails' fonts:
// xvfb-run -a env QT_QPA_PLATFORM=xcb build-bench/bench/bench_workspace
#include "bench_main.h"
#include "busy_show.h"
#include "engine/engine.h"
#include "model/folders.h"
#include "model/input_state.h"
#include "model/presets.h"
#include "model/production_state.h"
#include "model/store.h"
#include "ui/workspace/layout_catalogue.h"
#include "ui/workspace/layout_morphs.h"
#include "ui/workspace/layouts_window.h"
#include "ui/workspace/placeholder_input.h"
#include "ui/workspace/preset_history.h"
#include "ui/workspace/workspace_clock.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <nlohmann/json.hpp>
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

struct Rig {
    kvn::Store store;
    std::unique_ptr<kvn::Engine> engine;
};
Rig* theRig = nullptr;

void BM_StepSixteenMorphs(benchmark::State& state)
{
    Rig& rig = *theRig;
    const kvn::workspace::LayoutStyle style;
    const std::vector<kvn::workspace::Layout> catalogue = kvn::workspace::layoutCatalogue(style);
    const kvn::workspace::Layout grid = *kvn::workspace::findLayout(catalogue, "Grid 5x2");
    std::vector<std::string> inputs;
    for (int i = 20; i < 30; ++i)
        inputs.push_back(rig.store.state.inputs[std::size_t(i)].key);
    // A morph that never ends while measured: each step moves all ten layers.
    for (int i = 0; i < 16; ++i)
        kvn::workspace::applyLayout(*rig.engine, rig.store.state.inputs[std::size_t(i)].key, grid, inputs, style, 1e9);
    for (auto _ : state)
        kvn::workspace::stepMorphs(*rig.engine);
    state.counters["morphs"] = double(kvn::workspace::morphs().size());
}
BENCHMARK(BM_StepSixteenMorphs)->Unit(benchmark::kMicrosecond);

void BM_GalleryThumbnailsOneGapStep(benchmark::State& state)
{
    double gap = 0.012;
    for (auto _ : state) {
        gap = gap > 0.09 ? 0.012 : gap + 0.002;
        for (const kvn::workspace::Layout& layout : kvn::workspace::layoutCatalogue({.gap = gap})) {
            QImage icon = kvn::workspace::layoutThumbnail(layout, 112, 63, {});
            benchmark::DoNotOptimize(icon.constBits());
        }
    }
}
BENCHMARK(BM_GalleryThumbnailsOneGapStep)->Unit(benchmark::kMicrosecond);

const kvn::ProductionState& show200()
{
    static const kvn::ProductionState show = kvn::bench::busyShow(200);
    return show;
}

void BM_Fingerprint200Inputs(benchmark::State& state)
{
    for (auto _ : state) {
        QByteArray digest = kvn::workspace::productionFingerprint(show200());
        benchmark::DoNotOptimize(digest.data());
    }
}
BENCHMARK(BM_Fingerprint200Inputs)->Unit(benchmark::kMicrosecond);

// The floor: the show's JSON form and its compact text, nothing more.
void BM_PlainDump200Inputs(benchmark::State& state)
{
    for (auto _ : state) {
        kvn::Json json;
        to_json(json, show200());
        std::string text = json.dump();
        benchmark::DoNotOptimize(text.data());
    }
}
BENCHMARK(BM_PlainDump200Inputs)->Unit(benchmark::kMicrosecond);

void BM_ListThousandVersions(benchmark::State& state)
{
    QTemporaryDir root;
    const QDateTime first = QDateTime::fromMSecsSinceEpoch(1772355600000);
    for (int preset = 0; preset < 10; ++preset) {
        const QString folder = root.path() + QStringLiteral("/Preset %1").arg(preset);
        QDir().mkpath(folder);
        for (int i = 0; i < 100; ++i) {
            QFile file(folder + "/" + first.addSecs(preset * 1000 + i).toString("yyyyMMdd-hhmmss-zzz") + ".kavr");
            file.open(QIODevice::WriteOnly);
        }
    }
    for (auto _ : state) {
        std::vector<kvn::workspace::Version> versions = kvn::workspace::listVersions(root.path());
        benchmark::DoNotOptimize(versions.data());
    }
    state.counters["versions"] = double(kvn::workspace::listVersions(root.path()).size());
}
BENCHMARK(BM_ListThousandVersions)->Unit(benchmark::kMillisecond);

// An automatic version of a 200-input show: written on the GUI thread
// (fingerprint, document, file), against what the GUI thread pays when the
// history's own thread writes it (the show's copy handed over).
struct HistoryRig {
    QTemporaryDir folder;
    kvn::Store store;
    kvn::Presets presets{store};
    kvn::workspace::WorkspaceClock clock;
    kvn::workspace::PresetHistory history{store, presets, clock, nullptr};
    HistoryRig()
    {
        kvn::setDataFolderOverride(folder.path());
        store.state = show200();
    }
};

void BM_Version200InputsOnTheGuiThread(benchmark::State& state)
{
    HistoryRig rig;
    for (auto _ : state) {
        rig.clock.advance(1);
        benchmark::DoNotOptimize(rig.history.saveVersion(QStringLiteral("Auto"), true));
    }
}
BENCHMARK(BM_Version200InputsOnTheGuiThread)->Unit(benchmark::kMillisecond);

void BM_Version200InputsHandedOver(benchmark::State& state)
{
    HistoryRig rig;
    for (auto _ : state) {
        rig.store.state.inputs[0].title = "Take " + std::to_string(state.iterations());
        rig.history.saveVersionInBackground(QStringLiteral("Auto"));
        state.PauseTiming();
        rig.history.flush();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Version200InputsHandedOver)->Unit(benchmark::kMicrosecond);

void BM_DrawSlate1080p(benchmark::State& state)
{
    for (auto _ : state) {
        QImage slate = kvn::drawSlate(QStringLiteral("Field Reporter"), QStringLiteral("#7A2E2E"), 1920, 1080);
        benchmark::DoNotOptimize(slate.constBits());
    }
}
BENCHMARK(BM_DrawSlate1080p)->Unit(benchmark::kMillisecond);

// The floor: a new 1080p picture of the slate's format, filled with one colour.
void BM_Fill1080p(benchmark::State& state)
{
    for (auto _ : state) {
        QImage picture(1920, 1080, QImage::Format_RGBA8888_Premultiplied);
        picture.fill(QColor(0x7A, 0x2E, 0x2E));
        benchmark::DoNotOptimize(picture.constBits());
    }
}
BENCHMARK(BM_Fill1080p)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    return kvn::bench::runBenchmarksIn<QApplication>(argc, argv, theRig, [] {
        auto rig = std::make_unique<Rig>();
        rig->store.state = kvn::bench::busyShow(100);
        rig->engine = std::make_unique<kvn::Engine>(rig->store);
        return rig;
    });
}
