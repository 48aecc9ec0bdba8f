// One 10 ms block of the whole mixer as the mix thread runs it: 32 input
// strips with their chains, the master and buses A to G all in use, and 10
// audio taps. Reports the microseconds per block and the memory allocations
// made by the mix side (counted by the operator new below while a block is
// mixed), which must be 0, also while new configurations keep arriving.
#include "audio/audio_engine.h"
#include "audio/audio_ring.h"
#include "audio/audio_tap.h"
#include "audio/mix_config.h"
#include "audio/strip_meters.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace {
std::atomic<long long> allocations{0};
thread_local bool mixing = false;
}

void* operator new(std::size_t size)
{
    if (mixing)
        allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size)
{
    return operator new(size);
}
void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete[](void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
    std::free(p);
}

namespace {

constexpr int kStrips = 32;
constexpr int kBlock = 480;

kvn::EqSettings busyEq()
{
    kvn::EqSettings eq;
    eq.enabled = true;
    eq.bands = {{.type = "LowCut", .freq = 80, .q = 0.7071, .slope = 24},
                {.type = "Bell", .freq = 1200, .gain = 3, .q = 1.4},
                {.type = "HighShelf", .freq = 9000, .gain = 2, .q = 0.7}};
    return eq;
}

kvn::CompressorSettings busyCompressor()
{
    kvn::CompressorSettings c;
    c.enabled = true;
    c.threshold = -18;
    c.ratio = 3;
    c.lookahead = 2;
    return c;
}

// A producer per strip: a tone block written into its ring before each mix.
struct Input {
    std::shared_ptr<kvn::AudioRing> ring = std::make_shared<kvn::AudioRing>(2, 48000);
    std::vector<float> block = std::vector<float>(2 * kBlock);
};

struct Show {
    kvn::AudioEngine engine;
    std::vector<Input> inputs = std::vector<Input>(kStrips);
    std::vector<std::shared_ptr<kvn::AudioTap>> taps;
    std::vector<float> drained = std::vector<float>(2 * kBlock);
    std::shared_ptr<kvn::MixConfig> config = std::make_shared<kvn::MixConfig>();
    int changes = 0;

    // chains 0: plain strips and buses (the mixer alone); 1: equaliser, gate
    // and compressor everywhere; 2: noise suppression on every strip as well.
    explicit Show(int chains)
    {
        for (int s = 0; s < kStrips; ++s) {
            Input& in = inputs[std::size_t(s)];
            for (int i = 0; i < kBlock; ++i)
                in.block[std::size_t(2 * i)] = in.block[std::size_t(2 * i + 1)] =
                    float(0.2 * std::sin(2 * 3.14159265 * (200 + 37 * s) * i / 48000.0));
            kvn::MixConfig::Strip strip;
            strip.name = "input" + std::to_string(s);
            strip.ring = in.ring;
            strip.meters = engine.meters(strip.name);
            strip.live = s % 2 == 1;
            kvn::InputAudio& a = strip.audio;
            if (chains > 0) {
                a.eq = busyEq();
                a.compressor = busyCompressor();
                a.gate.enabled = true;
                a.gate.threshold = -60;
            }
            a.buses.A = s % 4 == 0;
            a.buses.B = s % 4 == 1;
            a.buses.C = s % 3 == 0;
            a.balance = s % 5 == 0 ? 0.3 : 0.0;
            a.delayMs = s % 8 == 0 ? 40.0 : 0.0;
            a.denoise = chains > 1 ? 50.0 : 0.0;
            config->strips.push_back(std::move(strip));
        }
        for (int b = 0; b < kvn::MixConfig::kBuses; ++b) {
            kvn::MixConfig::Bus& bus = config->buses[std::size_t(b)];
            bus.used = true;
            if (chains > 0) {
                bus.eq = busyEq();
                bus.compressor = busyCompressor();
            }
            bus.sendToMaster = b == 1;
            bus.delayMs = b == 2 ? 120.0 : 0.0;
            bus.meters = engine.meters(kvn::kMixBuses[std::size_t(b)].meterName());
        }
        engine.setConfig(config);
        for (const char* name : {"Master", "Headphones", "BusA", "BusB", "BusC", "AB", "mm:input1,input2",
                                 "mm:input3:B", "sum:input4,input5,input6", "ch:input7"})
            taps.push_back(engine.addTap(name, 2));
    }

    // What the production engine does on a change: a new configuration in
    // which one strip's fader and equaliser and one delay moved.
    void reconfigure()
    {
        auto next = std::make_shared<kvn::MixConfig>(*config);
        next->serial = kvn::nextMixSerial();
        kvn::InputAudio& a = next->strips[std::size_t(changes % kStrips)].audio;
        a.volume = 90.0 + changes % 10;
        if (!a.eq.bands.empty())
            a.eq.bands[1].gain = changes % 6;
        next->strips[0].audio.delayMs = 40.0 + changes % 3;
        ++changes;
        config = next;
        engine.setConfig(next);
    }

    // What the producers and the tap consumers do between two blocks, then
    // the block itself.
    void block()
    {
        for (Input& in : inputs)
            in.ring->write(in.block.data(), kBlock);
        mixing = true;
        engine.mixOnce();
        mixing = false;
        for (const auto& tap : taps)
            tap->ring.read(drained.data(), kBlock);
    }
};

void BM_MixBlock(benchmark::State& state)
{
    Show show(int(state.range(0)));
    for (int i = 0; i < 200; ++i)  // warm: live strips primed, buffers grown
        show.block();
    const long long before = allocations.load();
    const auto start = std::chrono::steady_clock::now();
    int blocks = 0;
    for (auto _ : state) {
        if (state.range(1) && ++blocks % 5 == 0)
            show.reconfigure();
        show.block();
    }
    const double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count()
                      / double(state.iterations());
    const long long allocated = allocations.load() - before;
    state.counters["allocations_per_block"] = double(allocated) / double(state.iterations());
    char label[120];
    std::snprintf(label, sizeof label, "%.1f us per block (%.2f %% of 10 ms), %lld mix-side allocations in %lld blocks",
                  us, us / 100.0, allocated, static_cast<long long>(state.iterations()));
    state.SetLabel(label);
    if (allocated != 0)
        state.SkipWithError("the mix thread allocated once warm");
}
// chains (see Show); reconfigure: a new configuration every 5th block.
BENCHMARK(BM_MixBlock)
    ->ArgNames({"chains", "reconfigure"})
    ->ArgsProduct({{0, 1, 2}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
