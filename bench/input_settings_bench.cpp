// The Input Settings window's refresh, which runs on every store change
// (during playback at the rate the position moves): a window with General
// and Advanced built for a playing clip among 100 inputs (target under 1 ms
// a change), against the floor of one refresher that sets nothing (the
// input found by key among the 100 and one call). Needs an X display:
// xvfb-run -a env QT_QPA_PLATFORM=xcb build-bench/bench/bench_input_settings
#include "bench_main.h"
#include "busy_show.h"
#include "engine/engine.h"
#include "model/input_state.h"
#include "model/production_state.h"
#include "model/store.h"
#include "ui/inputsettings/input_settings_window.h"

#include <QApplication>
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
