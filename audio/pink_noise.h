#pragma once
// The pink-noise filter shared by the test signals of the mix and of the
// Test Signal input: Paul Kellet's refined filter, one step per white
// sample. Each caller keeps its own random source and its own scale.
#include <array>

namespace kvn {

// b0 .. b6 of one channel's filter, all 0 at the start.
using PinkFilterState = std::array<float, 7>;

// Feeds one white sample (-1 <= white < 1) and returns the unscaled pink
// sample. Any thread; no allocation.
inline float pinkFilterStep(PinkFilterState& b, float white)
{
    b[0] = 0.99886f * b[0] + white * 0.0555179f;
    b[1] = 0.99332f * b[1] + white * 0.0750759f;
    b[2] = 0.969f * b[2] + white * 0.153852f;
    b[3] = 0.8665f * b[3] + white * 0.3104856f;
    b[4] = 0.55f * b[4] + white * 0.5329522f;
    b[5] = -0.7616f * b[5] - white * 0.016898f;
    const float pink = b[0] + b[1] + b[2] + b[3] + b[4] + b[5] + b[6] + white * 0.5362f;
    b[6] = white * 0.115926f;
    return pink;
}

}  // namespace kvn
