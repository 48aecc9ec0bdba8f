// The show's costs on the GUI thread: writing and reading a large preset,
// and copying the show (value patches and the engine's per-frame snapshots
// copy it whole; a 60p frame is 16.7 ms).
#include "busy_show.h"
#include "model/json_fields.h"

#include <benchmark/benchmark.h>

namespace {

using namespace kvn;
using kvn::bench::busyShow;

void BM_WriteShow200(benchmark::State& state)
{
    const ProductionState show = busyShow(200);
    size_t bytes = 0;
    for (auto _ : state) {
        Json j;
        to_json(j, show);
        const std::string text = dumpJson(j, 1);
        bytes = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    state.counters["bytes"] = double(bytes);
}
BENCHMARK(BM_WriteShow200)->Unit(benchmark::kMillisecond);

void BM_ReadShow200(benchmark::State& state)
{
    Json j;
    to_json(j, busyShow(200));
    const std::string text = dumpJson(j, 1);
    for (auto _ : state) {
        ProductionState show;
        from_json(parseJson(text), show);
        show.normalize();
        benchmark::DoNotOptimize(show.inputs.data());
    }
}
BENCHMARK(BM_ReadShow200)->Unit(benchmark::kMillisecond);

// The one JSON reader (its depth counted while it builds the document)
// beside nlohmann's own parse of the same preset text, the floor.
std::string showText()
{
    Json j;
    to_json(j, busyShow(200));
    return dumpJson(j, 1);
}

void BM_ParsePresetText(benchmark::State& state)
{
    const std::string text = showText();
    for (auto _ : state)
        benchmark::DoNotOptimize(parseJson(text));
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(text.size()));
}
BENCHMARK(BM_ParsePresetText)->Unit(benchmark::kMillisecond);

void BM_ParsePresetTextUnlimited(benchmark::State& state)
{
    const std::string text = showText();
    for (auto _ : state)
        benchmark::DoNotOptimize(Json::parse(std::string_view(text).begin(), std::string_view(text).end()));
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(text.size()));
}
BENCHMARK(BM_ParsePresetTextUnlimited)->Unit(benchmark::kMillisecond);

void BM_CopyShow100(benchmark::State& state)
{
    const ProductionState show = busyShow(100);
    for (auto _ : state) {
        ProductionState copy = show;
        benchmark::DoNotOptimize(copy.inputs.data());
    }
}
BENCHMARK(BM_CopyShow100)->Unit(benchmark::kMicrosecond);

void BM_CopyInputs100(benchmark::State& state)
{
    const ProductionState show = busyShow(100);
    for (auto _ : state) {
        std::vector<InputState> snapshot = show.inputs;
        benchmark::DoNotOptimize(snapshot.data());
    }
}
BENCHMARK(BM_CopyInputs100)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
