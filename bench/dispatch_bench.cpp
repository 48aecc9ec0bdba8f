// The dispatcher's cost per named function on a started engine with a busy
// 100-input show: "Cut" with the switch it makes (preview and programme
// swap on every call; tally and audio follow video run each time), and a
// name that only a module handles, which is
// matched against every engine family before the module fallback takes it.
// Needs an X display:
// xvfb-run -a env QT_QPA_PLATFORM=xcb build-bench/bench/bench_dispatch
#include "busy_show.h"
#include "engine/engine.h"
#include "model/function_call.h"
#include "model/store.h"

#include <QGuiApplication>
#include <QSurfaceFormat>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>

namespace {

constexpr int kInputs = 100;

struct DispatchRig {
    kvn::Store store;
    std::unique_ptr<kvn::Engine> engine;

    DispatchRig()
    {
        store.settings.display.outputSize = "64x36";
        store.state = kvn::bench::busyShow(kInputs);
        // Every busy input runs an overlay function on OnTransitionIn; without
        // them the figure is the switch's own (start, pause, tally, mix).
        for (kvn::InputState& input : store.state.inputs)
            input.triggers.clear();
        store.renumberInputs();
        engine = std::make_unique<kvn::Engine>(store);
        std::string error;
        if (!engine->start(error))
            std::fprintf(stderr, "engine: %s\n", error.c_str());
        // As in the program: the as-run log observes, a module takes its names.
        engine->appendFunctionObserver([](const kvn::FunctionCall& call) { benchmark::DoNotOptimize(&call); });
        engine->appendFunctionHandler(
            [](const std::string& name, const kvn::FunctionCall&) { return name == "ScriptStart"; });
    }
    ~DispatchRig() { engine->shutdown(); }
};

DispatchRig* theDispatchRig = nullptr;

void BM_DispatchCut(benchmark::State& state)
{
    kvn::Engine& engine = *theDispatchRig->engine;
    const kvn::FunctionCall call = kvn::makeFunctionCall("Cut");
    for (auto _ : state)
        benchmark::DoNotOptimize(engine.execute(call));
}
BENCHMARK(BM_DispatchCut)->Unit(benchmark::kMicrosecond);

void BM_DispatchModuleName(benchmark::State& state)
{
    kvn::Engine& engine = *theDispatchRig->engine;
    const kvn::FunctionCall call = kvn::makeFunctionCall("scriptstart", "50", "intro");
    for (auto _ : state)
        benchmark::DoNotOptimize(engine.execute(call));
}
BENCHMARK(BM_DispatchModuleName)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv)
{
    QSurfaceFormat format;
    format.setVersion(3, 3);
    format.setProfile(QSurfaceFormat::CoreProfile);
    QSurfaceFormat::setDefaultFormat(format);
    QGuiApplication app(argc, argv);
    auto rig = std::make_unique<DispatchRig>();
    theDispatchRig = rig.get();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    rig.reset();
    return 0;
}
