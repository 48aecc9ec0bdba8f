#pragma once
#include "audio/compressor_meter.h"
#include "audio/frequency_scope.h"

#include <array>
#include <atomic>

namespace kvn {

// A left/right pair of meter values (linear, 1.0 = full scale).
using MeterPair = std::array<std::atomic<float>, 2>;

// The meter values of one strip, bus or the headphones: written by the mix
// thread once per block, read by the user interface, the automation and the
// test harness at any time. Every value is a 32-bit atomic: a reader may see
// two blocks side by side, never a torn value.
struct StripMeters {
    static constexpr int kMeteredChannels = 64;  // channels from 64 on are not metered
    static constexpr float kPeakDecay = 0.93f;   // per 10 ms block: about −6.3 dB per 100 ms
    static constexpr float kFloor = 1e-5f;       // −100 dBFS: a level below it reads exactly 0

    StripMeters();
    StripMeters(const StripMeters&) = delete;
    StripMeters& operator=(const StripMeters&) = delete;

    // Mix thread: peak of one input channel after the chain; channels
    // outside 0..63 are ignored. Both values of the entry follow the channel.
    void updateChannelPeak(int channel, const float* samples, int frames);

    MeterPair inputPeak;
    MeterPair outputPeak;
    std::array<MeterPair, kMeteredChannels> channelPeaks;
    CompressorMeter compressor;
    std::atomic<float> gateGain{1.0f};
    SpectrumScope preScope;   // after noise suppression, before the plug-ins
    SpectrumScope postScope;  // after the whole chain
    std::atomic<bool> scopesEnabled{false};  // set by the equaliser graph; the mixer feeds the scopes only then
};

// Mix thread: peak update of a pair, new = max(old × 0.93, the block's
// largest magnitude) per channel, 0 below the floor. Non-finite samples
// count as silence.
void updatePeaks(MeterPair& pair, const float* left, const float* right, int frames);

}  // namespace kvn
