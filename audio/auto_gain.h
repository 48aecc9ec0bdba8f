#pragma once

namespace kvn {

// Automatic gain: rides a strip's level slowly (1.5 s power average) towards
// −20 dBFS RMS, within −10 dB and +15 dB; below −80 dBFS the gain is frozen,
// so silence is never pumped up. Audio mix thread only.
class AutoGain {
public:
    void process(float* left, float* right, int frames);

    double gain() const { return gain_; }

private:
    double power_ = 0.0;
    double gain_ = 1.0;
};

}  // namespace kvn
