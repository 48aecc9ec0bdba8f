#pragma once
// Generated input pictures in every pixel format.
#include "sources/video_frame.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

namespace kvn::test {

// Sample codes at the picture's bit depth; a is 0..255.
struct Yuva {
    int y, u, v, a = 255;
};
using YuvaAt = std::function<Yuva(int x, int y)>;

// A YUV picture whose top row comes first in memory. Chroma of a subsampled
// block is taken from its top-left pixel.
std::shared_ptr<VideoFrame> yuvPicture(int format, int width, int height, const YuvaAt& at, int bitDepth = 8,
                                       bool msbAligned = false);
inline std::shared_ptr<VideoFrame> yuvPicture(int format, int width, int height, Yuva colour, int bitDepth = 8,
                                              bool msbAligned = false)
{
    return yuvPicture(format, width, height, [colour](int, int) { return colour; }, bitDepth, msbAligned);
}

// A four-bytes-a-pixel picture with the given bytes at every pixel.
std::shared_ptr<VideoFrame> bytesPicture(int format, int width, int height, std::array<std::uint8_t, 4> bytes);

}  // namespace kvn::test
