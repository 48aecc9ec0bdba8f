#pragma once
#include <atomic>

namespace kvn {

// The noise-gate values the audio engine takes from a strip's or bus's
// settings, field for field as in the production (defaults alike).
struct GateParams {
    bool enabled = false;
    double threshold = -100.0;  // dB: opens at or above it
    double range = 80.0;        // dB of attenuation when closed; 0 or less never attenuates
    double attack = 1.0;        // ms
    double hold = 50.0;         // ms kept open after the level falls
    double release = 150.0;     // ms
};

// Noise gate. Audio mix thread only. It has no configure step: the strip
// overwrites `settings` on a new configuration and the running state (gain,
// hold, envelope) carries on.
class Gate {
public:
    // Gates a block in place and stores the gain at its end into `gateGain`
    // when given. A disabled gate touches neither.
    void process(float* left, float* right, int frames, std::atomic<float>* gateGain);

    double gain() const { return gain_; }

    GateParams settings;

private:
    double gain_ = 1.0;
    double holdFrames_ = 0.0;
    double envelope_ = 0.0;
};

}  // namespace kvn
