// The show's costs on the GUI thread: writing and reading a large preset,
// and copying the show (value patches and the engine's per-frame snapshots
// copy it whole; a 60p frame is 16.7 ms).
#include "model/input_defaults.h"
#include "model/json_fields.h"
#include "model/production_defaults.h"
#include "model/uuid.h"

#include <benchmark/benchmark.h>

namespace {

using namespace kvn;

// A show of `count` inputs of mixed types, each with the records a busy
// production fills in: layers in use, triggers, effects, a title state.
ProductionState busyShow(int count)
{
    static const char* const types[] = {"Camera", "Video", "Title", "Image", "NDI", "List", "Browser", "AudioInput"};
    ProductionState show = defaultProductionState();
    show.inputs.clear();
    for (int i = 0; i < count; ++i) {
        InputSource source;
        source.path = "/media/show/clip " + std::to_string(i) + ".mp4";
        InputState input = makeInput(types[i % 8], source, "", {}, show.inputs, {}, i + 1);
        input.layers[0].input = show.inputs.empty() ? input.key : show.inputs.back().key;
        input.triggers.push_back({"OnTransitionIn", "OverlayInput1In", "Self", 0, 0, "", 0, true});
        input.effects.push_back(EffectState{makeUuid(), "LUT", true, 1.0, "/luts/film.cube", {}});
        input.audio.busVolume = {{"A", 80}, {"B", 60}};
        show.inputs.push_back(std::move(input));
    }
    show.active = show.inputs.front().key;
    show.preview = show.inputs.back().key;
    return show;
}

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
