#pragma once
// How a received OMT picture becomes a kvn::VideoFrame, by codec: BGRA
// (straight alpha with the alpha flag, premultiplied with the premultiplied
// flag too, opaque without the alpha flag), BGRX (opaque), UYVY, and UYVA
// (4:2:2 rows, then an alpha plane of width bytes a row). The rows are copied
// into a pooled picture: the library's frame is valid only until its next
// receive. Other codecs, and frames shorter than their codec needs, are not
// taken.
#include "devices/netvideo/omt_runtime.h"
#include "sources/video_frame.h"

#include <memory>

namespace kvn::omt {

// The picture of a video frame, or null when it is not taken. Format,
// planes and pixels only; the caller stamps its time and colour.
std::shared_ptr<VideoFrame> copyPicture(const MediaFrame& frame);

// The colour space a frame stands for: 601 or 709 as it says, else 709 from
// 720 lines up and 601 below.
int colourSpaceOf(const MediaFrame& frame);

}  // namespace kvn::omt
