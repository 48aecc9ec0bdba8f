// Cost of one 10 ms block (480 frames) on the audio mix thread: a strip's
// full dynamics chain and the noise suppressor. Each benchmark reports the
// microseconds per block and the share of the 10 ms budget.
#include "audio/auto_gain.h"
#include "audio/compressor.h"
#include "audio/compressor_meter.h"
#include "audio/denoiser.h"
#include "audio/equaliser.h"
#include "audio/gate.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <random>
#include <vector>

namespace {

constexpr int kBlock = 480;
constexpr int kBlocks = 100;  // one second of programme, cycled

struct Programme {
    std::vector<float> left, right;
};

// A speech-like test signal: a tone with a slow envelope over hiss.
Programme programme()
{
    // 48000 samples, exactly one second at 48 kHz. The tone (220 Hz) and its envelope (3 Hz) both
    // complete whole periods in that time, so going from the last block back to the first makes no
    // jump in the tone.
    Programme p{std::vector<float>(kBlock * kBlocks), std::vector<float>(kBlock * kBlocks)};
    // The fixed seed gives the same hiss in every run, which keeps results comparable.
    std::mt19937 random(1);
    std::normal_distribution<float> hiss(0.0f, 0.003f);
    for (int i = 0; i < kBlock * kBlocks; ++i) {
        const double t = i / 48000.0;
        const double envelope = 0.5 * (1 + std::sin(2 * 3.14159265 * 3 * t));
        const float tone = float(0.3 * envelope * std::sin(2 * 3.14159265 * 220 * t));
        // Both channels carry the same tone, each with its own hiss, so they are similar but never
        // simply copies.
        p.left[i] = tone + hiss(random);
        p.right[i] = tone + hiss(random);
    }
    return p;
}

// Runs `block` once per iteration and labels the result with the time per
// block and its share of the 10 ms a block lasts.
template <class Block>
void perBlock(benchmark::State& state, Block block)
{
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
        block();
    // The mean over the whole loop, including the copying each block does. A block lasts 10000 us,
    // so the percentage is us / 100: 250 us is shown as 2.50 %.
    const double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count()
                      / double(state.iterations());
    char label[80];
    std::snprintf(label, sizeof label, "%.1f us per 480-frame block, %.2f %% of the 10 ms budget", us, us / 100.0);
    state.SetLabel(label);
}

kvn::EqSettings stripEq()
{
    kvn::EqSettings eq;
    eq.enabled = true;
    eq.outputGain = -1;
    eq.bands = {{.type = "LowCut", .freq = 80, .q = 0.7071, .slope = 24},
                {.type = "LowShelf", .freq = 200, .gain = -2, .q = 0.7},
                {.type = "Bell", .freq = 1200, .gain = 3, .q = 1.4},
                {.type = "Bell", .freq = 3500, .gain = -4, .q = 2.0},
                {.type = "HighShelf", .freq = 9000, .gain = 2, .q = 0.7}};
    return eq;
}

void BM_StripChainPerBlock(benchmark::State& state)
{
    const Programme input = programme();
    kvn::EqProcessor eq;
    eq.configure(stripEq());
    kvn::Gate gate;
    gate.settings = {true, -50, 30, 1, 50, 150};
    kvn::CompressorSettings settings;
    settings.enabled = true;
    settings.threshold = -18;
    settings.ratio = 3;
    settings.knee = 6;
    settings.lookahead = 5;
    settings.autoMakeup = true;
    // The benchmark's argument picks the style, 0 for "Clean" and 1 for "Opto"; everything else
    // stays equal, so the two rows differ by the style alone.
    settings.style = state.range(0) ? "Opto" : "Clean";
    kvn::Compressor compressor;
    compressor.configure(settings);
    kvn::AutoGain agc;
    auto meter = std::make_unique<kvn::CompressorMeter>();
    std::atomic<float> gateGain{1.0f};
    std::vector<float> left(kBlock), right(kBlock);
    int block = 0;
    // The processors live outside this lambda, so their internal state runs on from block to block
    // as it does in a continuous stream.
    perBlock(state, [&] {
        // Processing happens in place, so each pass starts from a fresh copy. Without it the chain
        // would be fed its own output again and again, and the level would drift away from the
        // test signal.
        std::copy_n(input.left.begin() + block * kBlock, kBlock, left.begin());
        std::copy_n(input.right.begin() + block * kBlock, kBlock, right.begin());
        eq.process(left.data(), right.data(), kBlock);
        gate.process(left.data(), right.data(), kBlock, &gateGain);
        compressor.process(left.data(), right.data(), kBlock, meter.get());
        agc.process(left.data(), right.data(), kBlock);
        benchmark::DoNotOptimize(left.data());
        benchmark::DoNotOptimize(right.data());
        // Wraps from block 99 to block 0.
        block = (block + 1) % kBlocks;
    });
}
BENCHMARK(BM_StripChainPerBlock)->ArgName("opto")->Arg(0)->Arg(1);

void BM_DenoiserPerBlock(benchmark::State& state)
{
    const Programme input = programme();
    // Made once ahead of the loop: its construction is not timed, and its state carries over from
    // block to block.
    auto denoiser = std::make_unique<kvn::Denoiser>();
    std::vector<float> left(kBlock), right(kBlock);
    int block = 0;
    perBlock(state, [&] {
        std::copy_n(input.left.begin() + block * kBlock, kBlock, left.begin());
        std::copy_n(input.right.begin() + block * kBlock, kBlock, right.begin());
        denoiser->process(left.data(), right.data(), kBlock, 0.6, 0.4);
        benchmark::DoNotOptimize(left.data());
        block = (block + 1) % kBlocks;
    });
}
BENCHMARK(BM_DenoiserPerBlock);

}  // namespace

BENCHMARK_MAIN();
