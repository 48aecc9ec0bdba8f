#pragma once
// The one picture a return hands to an encoder, the guest calls' and the
// meetings' alike: NV12, the full-size luma plane, then the interleaved
// chroma plane of half height, rows of `width` bytes (width x height x 3 / 2
// bytes in all). The buffer travels: the render thread swaps a read-back
// in, a sender's slot swaps it on to the encoder thread, and each hands
// back the buffer it held, so no picture is copied or allocated on the way.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace kvn::telemost {

struct Nv12Picture {
    std::vector<uint8_t> pixels;
    int width = 0;
    int height = 0;
    int64_t timestampUs = 0;  // steady-clock capture time
};

// A picture of one colour (the probes' test cards).
inline Nv12Picture flatNv12(int width, int height, uint8_t y, uint8_t cb, uint8_t cr, int64_t timestampUs)
{
    const size_t luma = size_t(width) * size_t(height);
    Nv12Picture picture{std::vector<uint8_t>(luma * 3 / 2, y), width, height, timestampUs};
    for (size_t at = luma; at + 1 < picture.pixels.size(); at += 2) {
        picture.pixels[at] = cb;
        picture.pixels[at + 1] = cr;
    }
    return picture;
}

}  // namespace kvn::telemost
