// The production engine's frame tick with 100 inputs: everything the GUI
// thread does per frame (source ticks, playback mirroring, the plan and the
// snapshot of every input, the hand-over to the render thread, meters,
// alerts), with the compositor drawing on its own thread at a small size so
// that rendering stays out of the figure. Pictures are shared, never copied.
// Needs an X display:
// xvfb-run -a env QT_QPA_PLATFORM=xcb build-bench/bench/bench_engine
#include "bench_main.h"
#include "engine/frame_pacer.h"
#include "engine/render_planner.h"
#include "render/render_plan.h"
#include "model/production_defaults.h"
#include "model/uuid.h"
#include "started_engine.h"

namespace {

constexpr int kInputs = 100;

// A show of `count` inputs: colour inputs (each with a running source and a
// 1080p picture) and every tenth a virtual copy of the one before it.
kvn::ProductionState colourShow(int count)
{
    kvn::ProductionState show = kvn::defaultProductionState();
    show.inputs.clear();
    for (int i = 0; i < count; ++i) {
        kvn::InputState input;
        input.key = kvn::makeUuid();
        input.type = "Colour";
        input.title = "Input " + std::to_string(i + 1);
        input.source.colour = i % 2 ? "#204080" : "#802040";
        input.width = 1920;
        input.height = 1080;
        if (i % 10 == 9)
            input.virtualOf = show.inputs.back().key;
        show.inputs.push_back(std::move(input));
    }
    show.active = show.inputs[0].key;
    show.preview = show.inputs[1].key;
    return show;
}

using Rig = kvn::bench::StartedEngine;
Rig* theRig = nullptr;  // made in main

Rig& rig() { return *theRig; }

void BM_Tick100Inputs(benchmark::State& state)
{
    kvn::Engine& engine = *rig().engine;
    double now = engine.pacer().nowMs();
    for (auto _ : state) {
        now += 20;
        engine.tick(now);
    }
    state.counters["inputs"] = kInputs;
    state.counters["per_input"] = benchmark::Counter(double(state.iterations()) * kInputs,
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Tick100Inputs)->Unit(benchmark::kMicrosecond);

// The plan and the snapshot alone, the tick's largest part.
void BM_FramePlan100Inputs(benchmark::State& state)
{
    kvn::Engine& engine = *rig().engine;
    for (auto _ : state) {
        kvn::RenderPlan plan = engine.planner().makeFramePlan();
        benchmark::DoNotOptimize(plan);
    }
    state.counters["per_input"] = benchmark::Counter(double(state.iterations()) * kInputs,
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FramePlan100Inputs)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv)
{
    return kvn::bench::runGuiBenchmarks(argc, argv, theRig,
                                        [] { return std::make_unique<Rig>(colourShow(kInputs)); });
}
