#pragma once
// A capture whose view is one input's picture as it stands, taken from the
// picture's own planes instead of drawn and read back: the same bytes the
// yuv program would write, without the GPU's round trip through RGBA (and
// in the frame it was asked in). Only where the picture already holds the
// capture's layout at its size, in limited-range BT.709.
#include "render/capture_format.h"

#include <cstdint>

namespace kvn {

struct VideoFrame;

// Whether a width x height capture in `format` is the picture's planes as
// they are. `convertYuvRange`: the frame setting that expands limited-range
// pictures (off, their levels are drawn as full range, so no longer theirs).
bool capturesAsIs(const VideoFrame& picture, CaptureFormat format, int width, int height, bool convertYuvRange);

// Writes the picture in the capture's layout (rows top to bottom, no
// padding) into `out`, which holds the capture's bytes. Only for a picture
// capturesAsIs accepts.
void copyAsCapture(const VideoFrame& picture, CaptureFormat format, std::uint8_t* out);

}  // namespace kvn
