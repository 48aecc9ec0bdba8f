#pragma once
// One return picture as a call's encoder takes it.
#include <cstdint>
#include <vector>

namespace kvn::call {

// NV12: a full luma plane, then the interleaved half-size chroma.
struct ReturnPicture {
    std::vector<std::uint8_t> pixels;
    int width = 0;
    int height = 0;
    std::int64_t timeUs = 0;  // steady clock
};

}  // namespace kvn::call
