#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace kvn {

// The delay of a bus (up to 2 s). A changed delay crossfades over one block
// from the old to the new read position; a growing delay fades the resumed
// sound in after a short silence instead of repeating it. Audio mix thread
// only; the rings are allocated at construction.
class DelayLine {
public:
    DelayLine(std::size_t capacity, std::size_t blockSize);

    // Delays a block in place by `delayFrames` (at most the capacity). Blocks
    // longer than the block size are taken in block-size pieces.
    void process(float* left, float* right, int frames, std::size_t delayFrames);

    std::size_t currentDelay() const { return currentDelay_; }
    std::size_t capacity() const { return capacity_; }

private:
    void processPiece(float* left, float* right, std::size_t frames, std::size_t delayFrames);

    std::vector<float> ringLeft_, ringRight_;
    std::vector<float> scratchLeft_, scratchRight_;
    std::size_t mask_;
    std::size_t capacity_;
    std::size_t blockSize_;
    std::size_t currentDelay_ = 0;
    std::uint64_t written_ = 0;
};

}  // namespace kvn
