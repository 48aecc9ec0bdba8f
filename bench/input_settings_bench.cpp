// The Input Settings window's refresh, which runs on every store change
// (during playback at the rate the position moves): a window with General
// and Advanced built for a playing clip among 100 inputs (target under 1 ms
// a change), against the floor of one refresher that sets nothing (the
// input found by key among the 100 and one call). Needs an X display:
// xvfb-run -a env QT_QPA_PLATFORM=xcb build-bench/bench/bench_input_settings
//
// The Triggers tab's refresh with 500 unchanged triggers (the table is
// compared, not rebuilt) beside a refresh that rebuilds the table each
// time (one trigger's value changes), read as a ratio.
//
// The Layers tab's refresh while the clip plays among 100 inputs (the ten
// choosers' list compared, not refilled) beside a refresh that refills all
// ten (an input's title changes each time), read as a ratio. Both include
// the General page the window builds first.
//
// Each 160 x 90 picture analysis of the Colour Adjust, Colour Key and Colour
// Correction tabs (aim under 1 ms), beside the readSmall of an input's
// picture it waits for, on a started engine (llvmpipe under Xvfb), as a
// ratio.
#include "bench_main.h"
#include "busy_show.h"
#include "engine/engine.h"
#include "engine/engine_devices.h"
#include "engine/input_list.h"
#include "model/colour_settings.h"
#include "model/input_source.h"
#include "render/compositor.h"
#include "render/view_kind.h"
#include "ui/inputsettings/picture_analysis.h"
#include "model/input_records.h"
#include "model/layer_settings.h"
#include "model/input_state.h"
#include "model/production_state.h"
#include "model/store.h"
#include "ui/inputsettings/input_settings_window.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <benchmark/benchmark.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

struct Rig {
    kvn::Store store;
    std::unique_ptr<kvn::Engine> engine;
    std::string clip;
};
Rig* theRig = nullptr;

// The clip plays on: the position the engine writes, a frame further.
void advance(Rig& rig)
{
    kvn::InputState* clip = rig.store.inputByKey(rig.clip);
    clip->position = clip->position > 50000 ? 0 : clip->position + 40;
}

void BM_RefreshGeneralAndAdvanced(benchmark::State& state)
{
    Rig& rig = *theRig;
    kvn::InputSettingsWindow window(*rig.engine, nullptr, rig.clip, nullptr);
    window.showTab(QStringLiteral("Advanced"));
    window.showTab(QStringLiteral("General"));
    window.show();
    QApplication::processEvents();
    for (auto _ : state) {
        advance(rig);
        window.refresh();
    }
}
BENCHMARK(BM_RefreshGeneralAndAdvanced)->Unit(benchmark::kMicrosecond);

// The floor: one refresher that sets nothing, for the input found by key.
void BM_FloorOneEmptyRefresher(benchmark::State& state)
{
    Rig& rig = *theRig;
    std::vector<std::function<void(const kvn::InputState&)>> refreshers;
    refreshers.push_back([](const kvn::InputState& in) { benchmark::DoNotOptimize(&in); });
    for (auto _ : state) {
        advance(rig);
        if (const kvn::InputState* in = rig.store.inputByKey(rig.clip))
            for (const auto& refresher : refreshers)
                refresher(*in);
    }
}
BENCHMARK(BM_FloorOneEmptyRefresher)->Unit(benchmark::kMicrosecond);

// The clip with 500 triggers aimed at inputs by number, key and title.
void giveTriggers(Rig& rig)
{
    kvn::InputState* clip = rig.store.inputByKey(rig.clip);
    clip->triggers.clear();
    for (int i = 0; i < 500; ++i)
        clip->triggers.push_back({.trigger = "OnTransitionIn",
                                  .function = i % 2 ? "Cut" : "Fade",
                                  .input = i % 3 ? std::to_string(i % 100 + 1) : rig.store.state.inputs[i % 100].key,
                                  .duration = 500,
                                  .delay = double(i),
                                  .value = "v" + std::to_string(i),
                                  .mix = i % 16,
                                  .enabled = i % 5 != 0});
}

void triggersRefresh(benchmark::State& state, bool rebuild)
{
    Rig& rig = *theRig;
    giveTriggers(rig);
    kvn::InputSettingsWindow window(*rig.engine, nullptr, rig.clip, nullptr);
    window.showTab(QStringLiteral("Triggers"));
    window.show();
    QApplication::processEvents();
    int round = 0;
    for (auto _ : state) {
        if (rebuild)
            rig.store.inputByKey(rig.clip)->triggers[250].value = ++round % 2 ? "a" : "b";
        window.refresh();
    }
    rig.store.inputByKey(rig.clip)->triggers.clear();
}

void BM_TriggersRefreshUnchanged500(benchmark::State& state) { triggersRefresh(state, false); }
BENCHMARK(BM_TriggersRefreshUnchanged500)->Unit(benchmark::kMicrosecond);

void BM_TriggersRebuild500(benchmark::State& state) { triggersRefresh(state, true); }
BENCHMARK(BM_TriggersRebuild500)->Unit(benchmark::kMicrosecond);

void layersRefresh(benchmark::State& state, bool refill)
{
    Rig& rig = *theRig;
    kvn::InputState* clip = rig.store.inputByKey(rig.clip);
    for (std::size_t i = 0; i < clip->layers.size(); ++i)
        clip->layers[i].input = rig.store.state.inputs[i + 1].key;
    kvn::InputSettingsWindow window(*rig.engine, nullptr, rig.clip, nullptr);
    window.showTab(QStringLiteral("Layers"));
    window.show();
    QApplication::processEvents();
    kvn::InputState& renamed = rig.store.state.inputs[50];
    const std::string title = renamed.title;
    int round = 0;
    for (auto _ : state) {
        advance(rig);
        if (refill)
            renamed.title = ++round % 2 ? title + " 2" : title;
        window.refresh();
    }
    renamed.title = title;
    for (kvn::LayerState& layer : rig.store.inputByKey(rig.clip)->layers)
        layer.input.reset();
}

void BM_LayersRefreshWhilePlaying(benchmark::State& state) { layersRefresh(state, false); }
BENCHMARK(BM_LayersRefreshWhilePlaying)->Unit(benchmark::kMicrosecond);

void BM_LayersRefreshRefillingTen(benchmark::State& state) { layersRefresh(state, true); }
BENCHMARK(BM_LayersRefreshRefillingTen)->Unit(benchmark::kMicrosecond);

// A started engine of its own showing a green-screen colour input.
struct PictureRig {
    kvn::Store store;
    std::unique_ptr<kvn::Engine> engine;
    std::string key;
    bool started = false;

    PictureRig()
    {
        engine = std::make_unique<kvn::Engine>(store);
        std::string error;
        if (!engine->start(error)) {
            std::fprintf(stderr, "engine: %s\n", error.c_str());
            return;
        }
        started = true;
        kvn::InputSource source;
        source.colour = "#20C040";
        key = engine->inputList().addInput("Colour", source, "Screen").key;
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 500)
            QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    ~PictureRig()
    {
        if (started)
            engine->shutdown();
    }
    QImage read() const
    {
        engine->devices().makeGpuCurrent();
        return engine->devices().compositor()->readSmall(
            kvn::ViewKind{.kind = kvn::ViewKind::Input, .name = key}, 160, 90);
    }
};

PictureRig& pictureRig()
{
    static PictureRig rig;
    return rig;
}

// The 160 x 90 picture an analysis gets: the rig's read-back when there is
// one, else a generated one of the same size.
const QImage& smallPicture()
{
    static const QImage picture = [] {
        QImage read = pictureRig().started ? pictureRig().read() : QImage();
        if (read.width() * read.height() > 0)
            return read;
        QImage made(160, 90, QImage::Format_RGBA8888_Premultiplied);
        made.fill(QColor(32, 192, 64));
        return made;
    }();
    return picture;
}

void BM_ReadSmallInput160x90(benchmark::State& state)
{
    PictureRig& rig = pictureRig();
    if (!rig.started) {
        state.SkipWithError("no engine");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(rig.read());
}
BENCHMARK(BM_ReadSmallInput160x90)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_WhiteBalance160x90(benchmark::State& state)
{
    const QImage& picture = smallPicture();
    for (auto _ : state)
        benchmark::DoNotOptimize(kvn::whiteBalance(picture, {0, 0, 0}));
}
BENCHMARK(BM_WhiteBalance160x90)->Unit(benchmark::kMicrosecond);

void BM_AutoStretch160x90(benchmark::State& state)
{
    const QImage& picture = smallPicture();
    for (auto _ : state)
        benchmark::DoNotOptimize(kvn::autoStretch(picture, 0, 255));
}
BENCHMARK(BM_AutoStretch160x90)->Unit(benchmark::kMicrosecond);

void BM_ChromaPresetKeyColour160x90(benchmark::State& state)
{
    const QImage& picture = smallPicture();
    for (auto _ : state)
        benchmark::DoNotOptimize(kvn::findKeyColour(picture));
}
BENCHMARK(BM_ChromaPresetKeyColour160x90)->Unit(benchmark::kMicrosecond);

void BM_BasicAutoCorrect160x90(benchmark::State& state)
{
    const QImage& picture = smallPicture();
    const kvn::ColourCorrection current;
    for (auto _ : state)
        benchmark::DoNotOptimize(kvn::basicAutoCorrect(picture, current));
}
BENCHMARK(BM_BasicAutoCorrect160x90)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv)
{
    return kvn::bench::runBenchmarksIn<QApplication>(argc, argv, theRig, [] {
        auto rig = std::make_unique<Rig>();
        rig->store.state = kvn::bench::busyShow(100);
        // The 50th input is a clip that plays.
        kvn::InputState& clip = rig->store.state.inputs[49];
        clip.type = "Video";
        clip.state = "Running";
        clip.duration = 60000;
        clip.list.reset();
        rig->clip = clip.key;
        rig->engine = std::make_unique<kvn::Engine>(rig->store);
        return rig;
    });
}
