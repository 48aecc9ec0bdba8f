#include "audio/strip_meters.h"

#include <algorithm>
#include <cmath>

namespace kvn {
namespace {

float blockPeak(const float* samples, int frames)
{
    float peak = 0.0f;
    for (int i = 0; i < frames; ++i) {
        const float magnitude = std::fabs(samples[i]);
        // A NaN or infinity would hold the meter forever: leave it out.
        if (magnitude <= 3.4e38f)
            peak = std::max(peak, magnitude);
    }
    return peak;
}

// A decaying peak reaches silence in 160 blocks instead of crawling
// through the denormals (1e-41) towards it for more than ten seconds.
void decayTo(std::atomic<float>& value, float peak)
{
    const float level = std::max(value.load(std::memory_order_relaxed) * StripMeters::kPeakDecay, peak);
    value.store(level < StripMeters::kFloor ? 0.0f : level, std::memory_order_relaxed);
}

void zero(MeterPair& pair)
{
    for (std::atomic<float>& value : pair)
        value.store(0.0f, std::memory_order_relaxed);
}

}  // namespace

StripMeters::StripMeters()
{
    zero(inputPeak);
    zero(outputPeak);
    for (MeterPair& pair : channelPeaks)
        zero(pair);
}

void StripMeters::updateChannelPeak(int channel, const float* samples, int frames)
{
    if (channel < 0 || channel >= kMeteredChannels)
        return;
    const float peak = blockPeak(samples, frames);
    decayTo(channelPeaks[channel][0], peak);
    decayTo(channelPeaks[channel][1], peak);
}

void updatePeaks(MeterPair& pair, const float* left, const float* right, int frames)
{
    decayTo(pair[0], blockPeak(left, frames));
    decayTo(pair[1], blockPeak(right, frames));
}

}  // namespace kvn
