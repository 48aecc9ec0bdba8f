#pragma once
// A take that several sessions record together (the MultiCorder's files):
// one start on the outputs' clock, one frame grid (the first picture any of
// them aligns with moves the start onto the renderer's grid) and, once the
// take stops, one frame count for all: the frames its span rounds to, or
// more where a file had already recorded a later frame. No file records a
// frame past that count, so every file of the take ends on the same frame
// whichever thread comes first.
//
// Threads: any (the sessions' encode threads, the owner's thread).
#include <cstdint>
#include <mutex>

namespace kvn::enc {

class SharedTake {
public:
    // `fps`: the frame rate of every file of the take.
    SharedTake(std::int64_t startUs, double fps);
    SharedTake(const SharedTake&) = delete;
    SharedTake& operator=(const SharedTake&) = delete;

    std::int64_t startUs() const { return startUs_; }
    // The take's start on the frame grid: `alignedUs` for the first session
    // that asks, the first one's for every later one.
    std::int64_t align(std::int64_t alignedUs);
    // A session records frames up to `last`: the last one it may record,
    // `last` itself until the take stops, at most the take's last frame after.
    std::int64_t record(std::int64_t last);
    // The take ends at `atUs` (the first call decides); its frame count.
    std::int64_t stop(std::int64_t atUs);
    // The frame count once the take stopped, else -1.
    std::int64_t frames() const;

private:
    const std::int64_t startUs_;
    const double fps_;
    mutable std::mutex mutex_;
    std::int64_t alignedUs_ = 0;  // 0 until a first picture aligned the take
    std::int64_t recorded_ = -1;  // the latest frame any of its files recorded
    std::int64_t frames_ = -1;
};

}  // namespace kvn::enc
