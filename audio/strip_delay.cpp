/*
 * Delays a stereo pair through two rings of equal length that share one position, so left and
 * right stay aligned.
 */
#include "audio/strip_delay.h"

#include "audio/audio_format.h"
#include "audio/finite_samples.h"

#include <algorithm>
#include <cmath>

namespace kvn {

std::int64_t StripDelay::framesFor(double ms)
{
    // The finite check comes before the clamp because a NaN would pass through it; 2.5 ms gives
    // 120 frames.
    return std::int64_t(std::llround(std::clamp(finiteOr(ms, 0.0), 0.0, kMaxDelayMs) * kFramesPerMs));
}

void StripDelay::setDelayMs(double ms)
{
    const std::int64_t frames = framesFor(ms);
    if (frames == delayFrames_)
        return;
    delayFrames_ = frames;
    ringLeft_.assign(std::size_t(frames) + 1, 0.0f);
    ringRight_.assign(std::size_t(frames) + 1, 0.0f);
    index_ = 0;
}

void StripDelay::process(float* left, float* right, int frames)
{
    if (delayFrames_ == 0)
        return;
    const std::size_t length = ringLeft_.size();
    for (int i = 0; i < frames; ++i) {
        // The old sample is taken out before the new one overwrites its slot, one full ring later.
        const float outLeft = ringLeft_[index_];
        const float outRight = ringRight_[index_];
        ringLeft_[index_] = finiteOr0(left[i]);
        ringRight_[index_] = finiteOr0(right[i]);
        left[i] = outLeft;
        right[i] = outRight;
        index_ = index_ + 1 == length ? 0 : index_ + 1;
    }
}

}  // namespace kvn
