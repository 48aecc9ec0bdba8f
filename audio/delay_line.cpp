#include "audio/delay_line.h"

#include "audio/finite_samples.h"

#include <algorithm>
#include <bit>

namespace kvn {

DelayLine::DelayLine(std::size_t capacity, std::size_t blockSize)
    : capacity_(capacity), blockSize_(std::max<std::size_t>(blockSize, 1))
{
    // A power-of-two ring makes every index a mask.
    const std::size_t length = std::bit_ceil(capacity_ + blockSize_);
    ringLeft_.assign(length, 0.0f);
    ringRight_.assign(length, 0.0f);
    scratchLeft_.assign(blockSize_, 0.0f);
    scratchRight_.assign(blockSize_, 0.0f);
    mask_ = length - 1;
}

void DelayLine::process(float* left, float* right, int frames, std::size_t delayFrames)
{
    for (std::size_t done = 0; done < std::size_t(std::max(frames, 0));) {
        const std::size_t piece = std::min(blockSize_, std::size_t(frames) - done);
        processPiece(left + done, right + done, piece, delayFrames);
        done += piece;
    }
}

void DelayLine::processPiece(float* left, float* right, std::size_t frames, std::size_t delayFrames)
{
    const std::uint64_t start = written_;
    for (std::size_t i = 0; i < frames; ++i) {
        ringLeft_[(start + i) & mask_] = finiteOr0(left[i]);
        ringRight_[(start + i) & mask_] = finiteOr0(right[i]);
    }
    written_ += frames;
    const std::size_t old = currentDelay_;
    const std::size_t d = std::min(delayFrames, capacity_);
    const std::uint64_t r = start - d;

    if (d == old) {
        if (d == 0)
            return;  // no delay: the block stays as it is
        for (std::size_t i = 0; i < frames; ++i) {
            left[i] = ringLeft_[(r + i) & mask_];
            right[i] = ringRight_[(r + i) & mask_];
        }
        return;
    }

    // The delay changed: keep what the old delay would have played...
    const std::uint64_t oldStart = start - old;
    for (std::size_t i = 0; i < frames; ++i) {
        scratchLeft_[i] = ringLeft_[(oldStart + i) & mask_];
        scratchRight_[i] = ringRight_[(oldStart + i) & mask_];
    }
    // ...and when the delay grows, silence the stretch already heard and
    // fade in the sound that follows it, so nothing is heard twice.
    if (old < d) {
        for (std::uint64_t p = r; p != oldStart; ++p)
            ringLeft_[p & mask_] = ringRight_[p & mask_] = 0.0f;
        for (std::size_t i = 0; i < frames; ++i) {
            const float fade = float(i) / float(frames);
            ringLeft_[(oldStart + i) & mask_] *= fade;
            ringRight_[(oldStart + i) & mask_] *= fade;
        }
    }
    for (std::size_t i = 0; i < frames; ++i) {
        const float p = float(i + 1) / float(frames);
        left[i] = (1.0f - p) * scratchLeft_[i] + p * ringLeft_[(r + i) & mask_];
        right[i] = (1.0f - p) * scratchRight_[i] + p * ringRight_[(r + i) & mask_];
    }
    currentDelay_ = d;
}

}  // namespace kvn
