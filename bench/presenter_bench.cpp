// The scoreboards' costs: reading a clock and its text (the drawing thread
// does it every frame; floor < 1 us), the route's /state for each of 20
// scoreboards (what /statejson asks; floor < 2 ms for all 20), and one
// Last Preset write of a show of 200 Scoreboard inputs (the write a burst
// of edits makes at most twice).
#include "core_bench_main.h"
#include "model/folders.h"
#include "model/input_state.h"
#include "model/presets.h"
#include "model/store.h"
#include "production/presenter/score_clocks.h"
#include "production/presenter/score_route.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <memory>

namespace {

using namespace kvn::presenter;

struct Rig {
    QTemporaryDir folder;
    kvn::Store store;
    Scoreboards boards{store, {}};
    ScoreRouteEnv env{boards, {}, {}};

    explicit Rig(int inputs)
    {
        kvn::setDataFolderOverride(folder.path());
        store.patch(
            [inputs](kvn::ProductionState& show) {
                show.inputs.clear();
                for (int i = 0; i < inputs; ++i) {
                    kvn::InputState input;
                    input.key = "board-" + std::to_string(i);
                    input.type = std::string(kScoreboardType);
                    input.title = "Court " + std::to_string(i + 1);
                    ScoreParams params = defaultScoreParams(i % 2 ? "Tennis" : "Basketball");
                    params.history = {{6, 4}, {3, 6}};
                    input.source.params = kvn::JsonValue(scoreParamsJson(params));
                    show.inputs.push_back(input);
                }
            },
            true);
        store.renumberInputs();
        for (int i = 0; i < inputs; i += 2)
            boards.clockStart("board-" + std::to_string(i));
    }
};

void BM_ClockStateAndText(benchmark::State& state)
{
    Rig rig(1);
    for (auto _ : state) {
        const ClockState clocks = rig.boards.clockState("board-0");
        benchmark::DoNotOptimize(clockText(clocks.clockMs, true, true));
    }
}
BENCHMARK(BM_ClockStateAndText);

void BM_StateOfTwentyScoreboards(benchmark::State& state)
{
    Rig rig(20);
    kvn::HttpRequest request;
    request.method = "GET";
    request.path = "/scoreboard/state";
    for (auto _ : state) {
        for (int i = 0; i < 20; ++i) {
            request.query["input"] = "board-" + std::to_string(i);
            benchmark::DoNotOptimize(scoreboardRoute(rig.env, request));
        }
    }
}
BENCHMARK(BM_StateOfTwentyScoreboards)->Unit(benchmark::kMicrosecond);

void BM_LastPresetOf200Inputs(benchmark::State& state)
{
    Rig rig(200);
    kvn::Presets presets(rig.store);
    for (auto _ : state)
        benchmark::DoNotOptimize(presets.writeLast());
}
BENCHMARK(BM_LastPresetOf200Inputs)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return kvn::bench::runCoreBenchmarks(argc, argv); }
