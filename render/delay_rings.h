#pragma once
// The rings behind an input's frame delay and a VideoDelay input.
#include "render/target.h"

#include <cstdint>
#include <vector>

namespace kvn {

struct InputState;

// What the frame delays of a whole show may hold together; a delay that
// would take more is shown without its delay (render thread) or refused
// (SetFrameDelay, which counts every input at the most it may take, so
// that a delay it allows is also shown).
inline constexpr std::int64_t kFrameDelayBudgetBytes = std::int64_t(1) << 30;

// The size a delayed picture is kept at: the production size, or less for
// a smaller picture (`pictureWidth` x `pictureHeight`, fitted to the
// production's shape); {0, 0} for an input without pictures.
struct DelaySize {
    int width = 0;
    int height = 0;
};
DelaySize frameDelaySize(int pictureWidth, int pictureHeight, int productionWidth, int productionHeight);
// The bytes a delay of `frames` frames at `size` takes once it is full:
// n + 1 pictures, and one at the production size when they are smaller.
std::int64_t frameDelayBytes(int frames, DelaySize size, int productionWidth, int productionHeight);

// The input's view is a picture of its own at the production size: an
// enabled layer shows another input. Its delay keeps pictures that size.
bool drawsOtherInputs(const InputState& in);

// Up to n + 1 targets, made as the ring fills: a view delayed by n frames.
struct FrameDelayRing {
    int frames = -1;  // n
    DelaySize size;
    std::vector<CompositorTarget> targets;  // grows to n + 1 while it fills
    CompositorTarget shown;                 // the oldest at the production size, when the ring keeps less
    int write = 0;
    int filled = 0;
    bool refused = false;  // past the budget: shown without delay until its delay or size changes

    std::int64_t bytes() const;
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
