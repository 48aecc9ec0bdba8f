#pragma once
#include "model/audio_processing.h"

#include <atomic>

namespace kvn {

// Noise gate. Audio mix thread only. It has no configure step: the strip
// overwrites `settings` on a new configuration and the running state (gain,
// hold, envelope) carries on.
class Gate {
public:
    // Gates a block in place and stores the gain at its end into `gateGain`
    // when given. A disabled gate touches neither.
    void process(float* left, float* right, int frames, std::atomic<float>* gateGain);

    double gain() const { return gain_; }

    GateSettings settings;

private:
    double gain_ = 1.0;
    double holdFrames_ = 0.0;
    double envelope_ = 0.0;
};

}  // namespace kvn
