#pragma once
// How a received NDI picture becomes a kvn::VideoFrame, by FourCC: seven
// layouts are wrapped (the planes point into the runtime's buffer, which the
// caller keeps alive through the picture's owner), BGRX and RGBX are copied
// into a pooled picture with every alpha byte 255, any other code is not
// taken (16-bit ones among them).
#include "devices/netvideo/ndi_runtime.h"
#include "sources/video_frame.h"

#include <cstdint>
#include <memory>

namespace kvn::ndi {

enum class Handling { Wrapped, Copied };
enum class Planes {
    Packed,         // plane 0 only
    PackedAlpha,    // plane 1: the alpha rows after the 4:2:2 rows, width bytes a row
    SemiPlanar,     // plane 1: interleaved chroma after the luma, same stride
    Planar,         // planes 1 and 2 of half the stride after the luma
    PlanarSwapped,  // the same with the two chroma planes exchanged (YV12)
};

struct Layout {
    std::uint32_t fourcc;
    Handling handling;
    PixFmt format;
    Planes planes;
};

// The row of `fourcc`; null for a code the input does not take.
const Layout* layoutOf(std::uint32_t fourcc);

// A picture of the frame's size whose planes point into its data; the
// caller sets the owner that keeps the data alive. Format and planes only.
std::shared_ptr<VideoFrame> wrapPicture(const Layout& layout, const video_frame_v2_t& frame);
// A pooled copy of a four-byte picture, every fourth byte set to 255.
std::shared_ptr<VideoFrame> copyOpaque(const Layout& layout, const video_frame_v2_t& frame);

}  // namespace kvn::ndi
