// The dispatcher's cost per named function on a started engine with a busy
// 100-input show: "Cut" with the switch it makes (preview and programme
// swap on every call; tally and audio follow video run each time), the same
// from a TCP caller on the LAN (the gate, and the places it may have set
// kept with it, beside the window's own call), and a name of the output and
// device group that a module registered, which gets the call with the
// input's key.
// Needs an X display:
// xvfb-run -a env QT_QPA_PLATFORM=xcb build-bench/bench/bench_dispatch
#include "bench_main.h"
#include "busy_show.h"
#include "model/function_call.h"
#include "model/function_registry.h"
#include "started_engine.h"

namespace {

constexpr int kInputs = 100;

using DispatchRig = kvn::bench::StartedEngine;
DispatchRig* theDispatchRig = nullptr;  // made in main

std::unique_ptr<DispatchRig> makeDispatchRig()
{
    kvn::ProductionState show = kvn::bench::busyShow(kInputs);
    // Every busy input runs an overlay function on OnTransitionIn; without
    // them the figure is the switch's own (start, pause, tally, mix).
    for (kvn::InputState& input : show.inputs)
        input.triggers.clear();
    auto rig = std::make_unique<DispatchRig>(std::move(show));
    // As in the program: the as-run log observes, a module takes its names.
    rig->engine->hooks().functionObservers.push_back(
        [](const kvn::FunctionCall& call) { benchmark::DoNotOptimize(&call); });
    static const bool scripting = kvn::registerFunctions(
        "Scripting", {{.name = "ScriptStart", .runCall = [](const kvn::FunctionCall& call) {
                           benchmark::DoNotOptimize(&call);
                       }}});
    (void)scripting;
    return rig;
}

void BM_DispatchCut(benchmark::State& state)
{
    kvn::Engine& engine = *theDispatchRig->engine;
    const kvn::FunctionCall call = kvn::makeFunctionCall("Cut");
    for (auto _ : state)
        benchmark::DoNotOptimize(engine.execute(call));
}
BENCHMARK(BM_DispatchCut)->Unit(benchmark::kMicrosecond);

void BM_DispatchCutFromTcp(benchmark::State& state)
{
    kvn::Engine& engine = *theDispatchRig->engine;
    const kvn::FunctionCall call = kvn::makeFunctionCall("Cut");
    const kvn::Caller lan{.origin = kvn::CallOrigin::Tcp, .peer = "10.77.0.2"};
    for (auto _ : state)
        benchmark::DoNotOptimize(engine.execute(call, lan));
}
BENCHMARK(BM_DispatchCutFromTcp)->Unit(benchmark::kMicrosecond);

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
    return kvn::bench::runGuiBenchmarks(argc, argv, theDispatchRig, makeDispatchRig);
}
