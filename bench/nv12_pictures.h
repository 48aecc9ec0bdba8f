#pragma once
// Moving NV12 test pictures for the encoding benchmarks: a ramp with a
// little noise (so that encoders cannot skip it) and drifting chroma, the
// same pictures for the program and for the ffmpeg command beside it.
#include <cstdint>
#include <vector>

namespace kvn::bench {

// Picture `index` of a sequence; `noise` carries on from picture to picture.
inline std::vector<std::uint8_t> nv12Picture(int width, int height, int index, std::uint32_t& noise)
{
    std::vector<std::uint8_t> picture(std::size_t(width) * height * 3 / 2);
    std::uint8_t* p = picture.data();
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            noise = noise * 1664525u + 1013904223u;
            *p++ = std::uint8_t(16 + ((x + 2 * y + 12 * index) & 127) + ((noise >> 28) & 7));
        }
    for (int y = 0; y < height / 2; ++y)
        for (int x = 0; x < width / 2; ++x) {
            *p++ = std::uint8_t(128 + ((x - 3 * index) & 31));
            *p++ = std::uint8_t(128 - ((y + 2 * index) & 31));
        }
    return picture;
}

}  // namespace kvn::bench
