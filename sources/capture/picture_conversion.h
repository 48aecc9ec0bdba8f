#pragma once
// One captured sample as a picture: the bytes a driver hands out, laid out
// as its `Fmt` says, copied once into pooled memory.
#include "sources/capture/ds_formats.h"
#include "sources/video_frame.h"

#include <cstdint>
#include <memory>

namespace kvn {

// Empty when the format is unreadable or `size` is less than its rows need.
std::shared_ptr<VideoFrame> toVideoFrame(const unsigned char* data, std::uint64_t size, const Fmt& fmt);
// 10-bit 4:2:2 v210 rows into a 16-bit YuvPlanar picture (no size check).
std::shared_ptr<VideoFrame> unpackV210(const unsigned char* data, const Fmt& fmt);

}  // namespace kvn
