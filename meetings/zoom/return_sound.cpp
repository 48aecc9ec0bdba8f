/*
 * Converts the blocks that the shared tap pass reads from float to 16-bit and hands them to the
 * caller's send function.
 */
#include "meetings/zoom/return_sound.h"

#include "audio/audio_ring.h"

#include <algorithm>
#include <cmath>

namespace kvn::zoom {

void toSigned16(const float* in, std::int16_t* out, std::size_t samples)
{
    for (std::size_t i = 0; i < samples; ++i) {
        const long value = std::lround(double(in[i]) * 32767.0);
        out[i] = std::int16_t(std::clamp(value, -32768L, 32767L));
    }
}

ReturnSoundPass::ReturnSoundPass() : samples_(new std::int16_t[2 * kReturnBlockFrames]) {}

ReturnSoundPass::~ReturnSoundPass() = default;

void ReturnSoundPass::run(AudioRing& ring, const Send& send)
{
    pass_.run(ring, [&](const float* floats, std::size_t frames) {
        // Every block reuses this one buffer, so send must be done with the samples when it
        // returns.
        toSigned16(floats, samples_.get(), frames * 2);
        send(samples_.get(), frames);
    });
}

}  // namespace kvn::zoom
