#pragma once
// The one picture a return hands to an encoder, the guest calls' and the
// meetings' alike: NV12, the full-size luma plane, then the interleaved
// chroma plane of half height, rows of `width` bytes (width x height x 3 / 2
// bytes in all). The buffer travels: the render thread swaps a read-back
// in, a sender's slot swaps it on to the encoder thread, and each hands
// back the buffer it held, so no picture is copied or allocated on the way.
#include <cstdint>
#include <vector>

namespace kvn::telemost {

struct Nv12Picture {
    std::vector<uint8_t> pixels;
    int width = 0;
    int height = 0;
    int64_t timestampUs = 0;  // steady-clock capture time
};

}  // namespace kvn::telemost
