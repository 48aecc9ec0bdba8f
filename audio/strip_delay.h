#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace kvn {

// An input's audio delay (up to 10 s) that lines its sound up with a later
// picture. Audio mix thread only.
class StripDelay {
public:
    static constexpr double kMaxDelayMs = 10000.0;

    // The frames a delay in milliseconds gives: round(clamp(ms, 0, 10000) × 48).
    static std::int64_t framesFor(double ms);

    // Takes over a delay: round(clamp(ms, 0, 10000) × 48) frames. The same
    // delay again keeps the audio flowing; a changed one restarts from
    // silence (and is the only time the rings are allocated).
    void setDelayMs(double ms);

    // Delays a block in place: the output is the input of delay + 1 frames
    // earlier; no delay leaves the block as it is.
    void process(float* left, float* right, int frames);

    std::int64_t delayFrames() const { return delayFrames_; }

private:
    std::vector<float> ringLeft_, ringRight_;
    std::size_t index_ = 0;
    std::int64_t delayFrames_ = 0;
};

}  // namespace kvn
