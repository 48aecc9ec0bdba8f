// Building the audio mix configuration of a show with 100 sounding inputs
// and handing it to the audio engine: the engine does this after every
// change of the show and in every frame while a fade runs. The mix thread
// is stopped, so the figure is the GUI thread's alone.
// Needs an X display:
// xvfb-run -a env QT_QPA_PLATFORM=xcb KVN_AUDIO_BACKEND=null build-bench/bench/bench_mix_config
#include "audio/audio_engine.h"
#include "engine/audio_mix.h"
#include "engine/engine_devices.h"
#include "bench_main.h"
#include "model/production_defaults.h"
#include "model/uuid.h"
#include "sources/source.h"
#include "sources/source_registry.h"
#include "started_engine.h"

namespace {

constexpr int kInputs = 100;

// A source that only has a sound ring.
class SoundSource final : public kvn::Source {
public:
    explicit SoundSource(const kvn::InputState& input) : Source(input) { ensureAudioRing(2, 48000); }
};

// Inputs with sound, each routed to the master and two buses with its own
// equaliser bands and send levels, as a busy show's mixer is.
kvn::ProductionState soundingShow()
{
    kvn::ProductionState show = kvn::defaultProductionState();
    show.inputs.clear();
    for (int i = 0; i < kInputs; ++i) {
        kvn::InputState input;
        input.key = kvn::makeUuid();
        input.type = "BenchSound";
        input.title = "Mic " + std::to_string(i + 1);
        input.hasAudio = true;
        input.audio.buses.A = true;
        input.audio.buses.C = i % 2 == 0;
        input.audio.busVolume = {{"A", 80}, {"C", 60}};
        input.audio.eq.enabled = true;
        input.audio.eq.bands.resize(4);
        input.audio.channelMixer = {100, 90, 80, 70};
        show.inputs.push_back(std::move(input));
    }
    return show;
}

using Rig = kvn::bench::StartedEngine;
Rig* theRig = nullptr;  // made in main

// The engine with its mix thread stopped.
std::unique_ptr<Rig> makeRig()
{
    kvn::sourceRegistry().add("BenchSound",
                             [](const kvn::InputState& input) { return std::make_unique<SoundSource>(input); });
    auto rig = std::make_unique<Rig>(soundingShow());
    if (rig->engine->devices().audioEngine())
        rig->engine->devices().audioEngine()->stop();
    return rig;
}

void BM_MixConfig100Inputs(benchmark::State& state)
{
    kvn::Engine& engine = *theRig->engine;
    for (auto _ : state)
        engine.audioMix().applyMixConfig();  // replaces the pending one, freed here
    state.counters["inputs"] = kInputs;
    state.counters["per_input"] = benchmark::Counter(double(state.iterations()) * kInputs,
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_MixConfig100Inputs)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv)
{
    return kvn::bench::runGuiBenchmarks(argc, argv, theRig, makeRig);
}
