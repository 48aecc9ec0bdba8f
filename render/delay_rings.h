#pragma once
// The rings behind an input's frame delay and a VideoDelay input.
#include "render/target.h"

#include <cstdint>
#include <vector>

namespace kvn {

// n + 1 production-sized targets: a view delayed by n frames.
struct FrameDelayRing {
    int frames = -1;  // n
    std::vector<CompositorTarget> targets;
    int write = 0;
    int filled = 0;
};

// Up to n reduced-size targets of a VideoDelay input and its playback position.
struct VideoDelayRing {
    int frames = 0;  // n, the pictures the input delays
    int width = 0;
    int height = 0;
    std::vector<CompositorTarget> targets;
    std::int64_t written = 0;  // pictures recorded so far
    double position = 0;       // playback, in recorded pictures
    bool started = false;
};

}  // namespace kvn
