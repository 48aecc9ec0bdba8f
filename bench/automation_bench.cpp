// The macros' costs with 100 macros of 100 steps: the recorder per observed
// call while it records (each recorded step saves the whole list into the
// settings), the same call while nothing records, and an idle refresh of
// the Macros window (every 100 ms while it is open). Floor: the refresh
// < 1 ms.
#include "model/store.h"
#include "production/automation/macro_window.h"
#include "production/automation/macros.h"

#include <QApplication>
#include <QStandardPaths>
#include <benchmark/benchmark.h>

namespace {

using namespace kvn::automation;

void fill(Macros& list)
{
    list.macros.clear();
    for (int m = 0; m < 100; ++m) {
        Macro macro;
        macro.id = "id-" + std::to_string(m);
        macro.name = "Macro " + std::to_string(m + 1);
        for (int s = 0; s < 100; ++s)
            macro.steps.push_back({.fn = "Cut", .input = "Camera 1", .delay = 250, .params = {{"Mix", "1"}}});
        list.macros.push_back(std::move(macro));
    }
    list.save();
}

void BM_RecorderPerCall(benchmark::State& state)
{
    kvn::Store store;
    Macros list({.store = &store, .execute = {}});
    fill(list);
    const bool recording = state.range(0) != 0;
    list.recording = recording;
    list.recordingId = list.macros.back().id;
    const kvn::FunctionCall call = kvn::makeFunctionCall("Fade", "Camera 1", "x");
    for (auto _ : state) {
        list.onFunctionCalled(call);
        if (recording && list.macros.back().steps.size() >= 200) {
            state.PauseTiming();
            list.macros.back().steps.resize(100);
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_RecorderPerCall)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

void BM_IdleWindowRefresh(benchmark::State& state)
{
    fill(Macros::instance());
    openMacroWindow();
    refreshMacroWindowNow();
    for (auto _ : state)
        refreshMacroWindowNow();
}
BENCHMARK(BM_IdleWindowRefresh)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv)
{
    QStandardPaths::setTestModeEnabled(true);  // the settings of the process store stay out of the user's folder
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
