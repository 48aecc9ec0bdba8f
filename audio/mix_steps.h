#pragma once
// Small steps the mix thread's strip and bus code share.
#include "audio/audio_format.h"
#include "audio/audio_plugin.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <vector>

namespace kvn {

// The gain of a fader position 0..100: (v / 100)^4; negative (and NaN)
// positions are silent.
inline double faderGain(double position)
{
    const double v = std::max(0.0, position) / 100.0;
    return v * v * v * v;
}

// A gain in dB as a factor; a NaN or infinite value counts as 0 dB.
inline double dbGain(double db)
{
    return std::isfinite(db) ? std::pow(10.0, db / 20.0) : 1.0;
}

inline void addInto(float* to, const float* from, int frames = kBlockFrames)
{
    for (int i = 0; i < frames; ++i)
        to[i] += from[i];
}

// Multiplies by a gain unless it is exactly 1.
inline void scaleBy(float* block, float gain, int frames = kBlockFrames)
{
    if (gain == 1.0f)
        return;
    for (int i = 0; i < frames; ++i)
        block[i] *= gain;
}

// Mix thread: every present, enabled plug-in in chain order, in place.
inline void runPlugins(const std::vector<std::shared_ptr<AudioPlugin>>& plugins, float* left, float* right)
{
    for (const std::shared_ptr<AudioPlugin>& plugin : plugins)
        if (plugin && plugin->enabled.load(std::memory_order_relaxed))
            plugin->process(left, right, kBlockFrames);
}

}  // namespace kvn
