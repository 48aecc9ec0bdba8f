#pragma once
#include <array>
#include <cstdint>

namespace kvn {

// Keeps a live input's buffer just deep enough to ride out its delivery
// jitter of the last 30 s, and tells the mix thread per block whether the
// strip plays, how many frames to skip first and whether to stretch (-1) or
// squeeze (+1) one frame to follow the producer's drift. Mix thread only;
// all state is fixed-size.
class DriftEstimator {
public:
    static constexpr int kSlots = 30;  // one per second of history

    struct Slot {
        std::int64_t min = 0;
        std::int64_t max = 0;
        std::int64_t maxDrop = 0;  // the largest fall of the level below the slot's running maximum
        bool valid = false;
    };

    DriftEstimator() { reset(); }

    // Priming, with the history forgotten.
    void reset();

    // Once per block before reading, with the frames waiting in the ring.
    // Returns the frames to skip before reading; `play` false means the block
    // is silence and nothing is read.
    std::int64_t update(std::int64_t available, bool& play, int& direction);

    // After reading: `read` frames came of the `wanted`. A short read while
    // playing is an underrun and starts priming again.
    void consumed(std::uint64_t read, std::uint64_t wanted);

    // The deepest fall of the level from an earlier high to a later low
    // within the history (jitter), and the highest level (peak; the smallest
    // 64-bit value when the history is empty).
    void window(std::int64_t& jitter, std::int64_t& peak) const;

    bool priming() const { return priming_; }
    std::int64_t level() const { return level_; }
    std::int64_t blocks() const { return blocks_; }

private:
    void record();

    std::int64_t level_ = 0;     // sum over the blocks since the reset of (frames arrived - 480)
    std::int64_t blocks_ = 0;
    std::int64_t stalled_ = 0;   // consecutive blocks without new frames
    std::int64_t expected_ = 0;  // what the previous block left in the ring
    bool priming_ = true;
    std::array<Slot, kSlots> slots_{};
    int slotIndex_ = 0;
    int slotBlocks_ = 0;
};

}  // namespace kvn
