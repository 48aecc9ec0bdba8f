// Tally and the activator publication of a busy 200-input show, as the
// frame tick runs them: tally every frame, the publication every second
// frame (here every frame, so the figure is an upper bound). Every input
// shows the one before it as a layer, so the preview's chain runs to the
// depth bound; two Mix inputs and three overlays add their entries. The
// engine is not started: no GPU or sound is needed.
#include "core_bench_main.h"
#include "bench/busy_show.h"
#include "engine/engine.h"
#include "engine/tally.h"
#include "model/store.h"

#include <benchmark/benchmark.h>
#include <memory>

namespace {

constexpr int kInputs = 200;

struct TallyRig {
    kvn::Store store;
    std::unique_ptr<kvn::Engine> engine;

    TallyRig()
    {
        store.state = kvn::bench::busyShow(kInputs);
        for (int m = 0; m < 2; ++m) {
            kvn::InputState& mix = store.state.inputs[std::size_t(10 + m)];
            mix.type = "Mix";
            mix.mix = kvn::MixState{.preview = store.state.inputs[20].key, .active = store.state.inputs[30].key};
        }
        for (int c = 0; c < 3; ++c)
            store.state.overlays[std::size_t(c)] = {.input = store.state.inputs[std::size_t(40 + c)].key, .phase = "on"};
        store.renumberInputs();
        engine = std::make_unique<kvn::Engine>(store);
        engine->tally().computeTally();
        engine->tally().publishActs();
    }
};

// A frame in which one fader moves: one entry changes.
void BM_TallyAndActivators200Inputs(benchmark::State& state)
{
    TallyRig rig;
    double volume = 0;
    for (auto _ : state) {
        volume = volume >= 100 ? 0 : volume + 1;
        rig.store.state.inputs[5].audio.volume = volume;
        rig.engine->tally().computeTally();
        rig.engine->tally().publishActs();
    }
    state.counters["inputs"] = kInputs;
}
BENCHMARK(BM_TallyAndActivators200Inputs)->Unit(benchmark::kMicrosecond);

// A frame after the input list changed: every key is built again.
void BM_ActivatorsAfterTheListChanged200Inputs(benchmark::State& state)
{
    TallyRig rig;
    for (auto _ : state) {
        std::swap(rig.store.state.inputs[7].number, rig.store.state.inputs[8].number);
        rig.engine->tally().publishActs();
    }
}
BENCHMARK(BM_ActivatorsAfterTheListChanged200Inputs)->Unit(benchmark::kMicrosecond);

void BM_Tally200Inputs(benchmark::State& state)
{
    TallyRig rig;
    for (auto _ : state) {
        rig.engine->tally().computeTally();
        benchmark::DoNotOptimize(rig.engine->tally().tallyString());
    }
}
BENCHMARK(BM_Tally200Inputs)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv)
{
    return kvn::bench::runCoreBenchmarks(argc, argv);
}
