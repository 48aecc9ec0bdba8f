// The multiview description the engine builds every frame while a multiview
// is watched: a 200-input show in the 26-tile layout 10 ("Preview / Output +
// 24 Inputs"), its slots naming inputs by number, by "Input<n>" and by title,
// two of them past the last input's number. The floor is handing the result
// over: copying the finished overlay, as the render plan does.
#include "core_bench_main.h"
#include "bench/busy_show.h"
#include "engine/engine.h"
#include "engine/tally.h"
#include "model/app_settings.h"
#include "model/store.h"
#include "render/multiview_overlay.h"

#include <benchmark/benchmark.h>
#include <memory>

namespace {

constexpr int kInputs = 200;
constexpr int kLayout = 10;

struct MultiviewRig {
    kvn::Store store;
    std::unique_ptr<kvn::Engine> engine;

    MultiviewRig()
    {
        store.state = kvn::bench::busyShow(kInputs);
        store.renumberInputs();
        store.state.active = store.state.inputs[0].key;
        store.state.preview = store.state.inputs[1].key;
        kvn::MultiViewConfig& config = store.settings.outputs.multiView.at(0);
        config.preset = kLayout;
        config.slots.clear();
        for (int slot = 0; slot < 24; ++slot) {
            const int input = 1 + slot * 9;  // up to 208: the last two name nothing
            const std::string title = input <= kInputs ? store.state.inputs[std::size_t(input - 1)].title : "nobody";
            const std::string source = slot % 3 == 0 ? std::to_string(input)
                                       : slot % 3 == 1 ? "Input" + std::to_string(input) : title;
            config.slots.push_back({"Input", source});
        }
        engine = std::make_unique<kvn::Engine>(store);
        engine->tally().computeTally();
    }
};

void BM_BuildMultiview200Inputs26Tiles(benchmark::State& state)
{
    MultiviewRig rig;
    for (auto _ : state)
        benchmark::DoNotOptimize(rig.engine->buildMultiview(0, true));
    state.counters["tiles"] = double(rig.engine->buildMultiview(0, true)->tiles.size());
}
BENCHMARK(BM_BuildMultiview200Inputs26Tiles)->Unit(benchmark::kMicrosecond);

void BM_CopyMultiviewOverlayFloor(benchmark::State& state)
{
    MultiviewRig rig;
    const kvn::MultiviewOverlay built = *rig.engine->buildMultiview(0, true);
    for (auto _ : state) {
        kvn::MultiviewOverlay copy = built;
        benchmark::DoNotOptimize(copy);
    }
}
BENCHMARK(BM_CopyMultiviewOverlayFloor)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv)
{
    return kvn::bench::runCoreBenchmarks(argc, argv);
}
