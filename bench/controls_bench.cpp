// The reference texts of every catalogue name, as the Select Function
// dialog shows them one name at a time, in one run (aim: under 10 ms for
// all), beside the floor of a plain lookup of every name's built-in help.
// The catalogue is the engine's, so both walk the same names.
#include "app/function_catalog.h"
#include "core_bench_main.h"
#include "engine/engine.h"
#include "model/store.h"
#include "ui/controls/function_reference.h"

#include <benchmark/benchmark.h>
#include <memory>

namespace {

const std::vector<kvn::FunctionInfo>& catalogue()
{
    static kvn::Store store;
    static const auto engine = std::make_unique<kvn::Engine>(store);
    return kvn::functionCatalog();
}

void BM_ReferenceTextsOfEveryName(benchmark::State& state)
{
    const auto& names = catalogue();
    for (auto _ : state)
        for (const kvn::FunctionInfo& info : names)
            benchmark::DoNotOptimize(kvn::functionReferenceText(info.name));
    state.counters["names"] = double(names.size());
}
BENCHMARK(BM_ReferenceTextsOfEveryName)->Unit(benchmark::kMillisecond);

void BM_DescriptionLookupFloor(benchmark::State& state)
{
    const auto& names = catalogue();
    for (auto _ : state)
        for (const kvn::FunctionInfo& info : names)
            benchmark::DoNotOptimize(kvn::functionDescription(info.name));
    state.counters["names"] = double(names.size());
}
BENCHMARK(BM_DescriptionLookupFloor)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return kvn::bench::runCoreBenchmarks(argc, argv); }
