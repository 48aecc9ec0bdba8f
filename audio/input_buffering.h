#pragma once
#include "audio/drift_estimator.h"

#include <cstdint>
#include <vector>

namespace kvn {

class AudioRing;

// What a live strip keeps between blocks to read its ring: the estimator,
// which ring it last read, and the resampling scratch (ring channels × 481
// samples, sized when the strip is made).
struct LiveBuffering {
    DriftEstimator estimator;
    std::uint64_t ringId = 0;
    std::vector<float> scratch;
};

// Mix thread: one block of a live input into `block` (the ring's channels ×
// 480 interleaved samples): adaptive buffering with priming, skipping and
// one-frame stretching or squeezing. Frames not filled are zero. Returns the
// frames filled.
int readLiveBlock(AudioRing& ring, LiveBuffering& state, float* block);

// Mix thread: one block of an input that is not live: exactly 480 frames
// when there are, with an overflow guard (more than 500 ms waiting keeps the
// newest 120 ms). Frames not filled are zero. Returns the frames filled.
int readPlainBlock(AudioRing& ring, float* block);

}  // namespace kvn
