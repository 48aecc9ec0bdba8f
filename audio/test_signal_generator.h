#pragma once
#include "audio/pink_noise.h"

#include <array>
#include <cstdint>
#include <string>

namespace kvn {

// The running state of one test-signal generator (one per bus, one for the
// headphones); it carries on across blocks and configurations.
struct TestSignalState {
    double phase = 0.0;  // radians
    std::uint64_t sampleCount = 0;
    std::uint32_t noiseState = 0x2545F491;
    PinkFilterState pinkState{};
};

// Mix thread: overwrites both buffers with test signal `signal`: 1 a 1 kHz
// tone at -18 dBFS, 2 the tone alternating left and right every second,
// 3 pink noise, 4 a 100 ms beep each second; any other number silence.
void generateTestSignal(int signal, TestSignalState& state, float* left, float* right, int frames);

// The names the audio user interface lists: 1 "1 kHz tone", 2 "1 kHz left /
// right", 3 "Pink noise", 4 "Beep each second", anything else "Off".
std::string testSignalName(int signal);

// Mix thread: multiplies sample i by from + (to - from) * i / frames; a
// constant gain other than 1 multiplies every sample, a gain of 1 nothing.
void applyGainRamp(float* buffer, int frames, float from, float to);

}  // namespace kvn
