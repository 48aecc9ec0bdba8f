// The plug-in wrapper's cost per mixer block (480 frames, stereo) with our
// gain plug-in, beside that plug-in's own process call made directly on
// buffers already in place (the floor: what is left is the wrapper's copy
// in and out, its lock, its parameter rings and its process context, and
// the watch's hand-over of the block to the plug-in's process thread and
// back); the same block run on the calling thread (the wrapper without the
// watch) and the watch's hand-over alone, so that the watch's share shows;
// Debian's ZamCompX2 through the wrapper, a real plug-in's share of a
// 10 ms block; and the plug-in manager's obtain over a chain of 50 slots,
// as every mix republish asks for each.
#include "audio/vst/module_cache.h"
#include "audio/vst/plugin_manager.h"
#include "audio/vst/process_watch.h"
#include "audio/vst/vst_plugin.h"
#include "audio/vst/vst_plugin_impl.h"
#include "audio/vst/vst3/host_application.h"
#include "audio/vst/vst3/host_process_data.h"
#include "audio/vst/vst3/plug_provider.h"
#include "bench/core_bench_main.h"
#include "model/production_state.h"
#include "model/store.h"

#include <QFileInfo>
#include <benchmark/benchmark.h>
#include <cmath>

namespace {

using namespace kvn;

constexpr int kBlock = 480;
const std::string kGain = std::string(KVN_TEST_BUNDLES) + "/KvnGain.vst3";
const std::string kZamComp = "/usr/lib/vst3/ZamCompX2.vst3";

PluginSlot slotAt(const std::string& path, const std::string& id = "bench")
{
    PluginSlot slot;
    slot.id = id;
    slot.path = path;
    return slot;
}

void runWrapper(benchmark::State& state, const std::string& path)
{
    if (!QFileInfo::exists(QString::fromStdString(path))) {
        state.SkipWithError(("no " + path).c_str());
        return;
    }
    std::string error;
    const std::shared_ptr<vst::VstPlugin> plugin = vst::VstPlugin::load("master", slotAt(path), &error);
    if (!plugin) {
        state.SkipWithError(error.c_str());
        return;
    }
    std::vector<float> left(kBlock), right(kBlock);
    for (int i = 0; i < kBlock; ++i)
        left[std::size_t(i)] = right[std::size_t(i)] = 0.1f * float(std::sin(i * 0.13));
    for (auto _ : state) {
        plugin->process(left.data(), right.data(), kBlock);
        benchmark::DoNotOptimize(left.data());
    }
    state.SetItemsProcessed(state.iterations() * kBlock);
}

void BM_WrapperGainBlock(benchmark::State& state) { runWrapper(state, kGain); }
BENCHMARK(BM_WrapperGainBlock)->Unit(benchmark::kMicrosecond);

// The wrapper's block on the calling thread, as the process thread runs it.
void BM_WrapperGainBlockUnwatched(benchmark::State& state)
{
    std::string error;
    const std::shared_ptr<vst::VstPlugin> plugin = vst::VstPlugin::load("master", slotAt(kGain), &error);
    if (!plugin) {
        state.SkipWithError(error.c_str());
        return;
    }
    std::vector<float> left(kBlock, 0.1f), right(kBlock, 0.1f);
    for (auto _ : state) {
        plugin->impl().processBlock(left.data(), right.data(), kBlock);
        benchmark::DoNotOptimize(left.data());
    }
    state.SetItemsProcessed(state.iterations() * kBlock);
}
BENCHMARK(BM_WrapperGainBlockUnwatched)->Unit(benchmark::kMicrosecond);

// The watch's hand-over alone: a block to the process thread and back.
void BM_WatchHandOver(benchmark::State& state)
{
    vst::ProcessWatch watch([](float* left, float*, int) { benchmark::DoNotOptimize(left); }, {});
    std::vector<float> left(kBlock, 0.1f), right(kBlock, 0.1f);
    double late = 0;
    for (auto _ : state)
        late += watch.run(left.data(), right.data(), kBlock) != vst::ProcessWatch::Outcome::Answered;
    state.counters["late"] = late;
    state.SetItemsProcessed(state.iterations() * kBlock);
}
BENCHMARK(BM_WatchHandOver)->Unit(benchmark::kMicrosecond);

// The floor: the gain processor's process on host buffers set up once.
void BM_GainProcessItself(benchmark::State& state)
{
    using namespace vst3;
    std::string error;
    const std::shared_ptr<Module> module = vst::loadModule(kGain, &error);
    if (!module) {
        state.SkipWithError(error.c_str());
        return;
    }
    setPluginContext(vst::hostApplication().unknown());
    PlugProvider provider(module, module->classInfos().at(0));
    if (!provider.initialize(error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    const Ref<IAudioProcessor> processor = query<IAudioProcessor>(provider.component());
    SpeakerArrangement ins[] = {arrangement::kStereo};
    SpeakerArrangement outs[] = {arrangement::kStereo};
    processor->setBusArrangements(ins, 1, outs, 1);
    ProcessSetup setup{kRealtime, kSample32, 1024, 48000.0};
    processor->setupProcessing(setup);
    HostProcessData data;
    data.prepare(*provider.component(), 1024, kSample32);
    provider.component()->setActive(true);
    processor->setProcessing(true);
    data.numSamples = kBlock;
    for (auto _ : state) {
        processor->process(data);
        benchmark::DoNotOptimize(data.outputs[0].channelBuffers32[0]);
    }
    processor->setProcessing(false);
    provider.component()->setActive(false);
    state.SetItemsProcessed(state.iterations() * kBlock);
}
BENCHMARK(BM_GainProcessItself)->Unit(benchmark::kMicrosecond);

void BM_WrapperZamCompX2Block(benchmark::State& state) { runWrapper(state, kZamComp); }
BENCHMARK(BM_WrapperZamCompX2Block)->Unit(benchmark::kMicrosecond);

// Every slot already has its instance: the republish's common path.
void BM_ObtainFiftySlots(benchmark::State& state)
{
    Store store;
    vst::PluginManager manager(store);
    std::vector<PluginSlot> chain;
    for (int i = 0; i < 50; ++i)
        chain.push_back(slotAt(kGain, "slot-" + std::to_string(i)));
    store.state.audio.fx["master"].plugins = chain;
    for (const PluginSlot& slot : chain)
        if (!manager.obtain("master", slot)) {
            state.SkipWithError("a slot did not load");
            return;
        }
    for (auto _ : state)
        for (const PluginSlot& slot : chain)
            benchmark::DoNotOptimize(manager.obtain("master", slot));
    state.SetItemsProcessed(state.iterations() * 50);
    manager.shutdown();
}
BENCHMARK(BM_ObtainFiftySlots)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return kvn::bench::runCoreBenchmarks(argc, argv); }
