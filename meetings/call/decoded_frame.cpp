/*
 * Turns a decoded picture into a frame through the FrameConv kept in the caller's ScalerCache; a
 * null picture gives an empty frame.
 */
#include "meetings/call/decoded_frame.h"

#include "sources/frame_conv.h"

extern "C" {
#include <libavutil/frame.h>
}

namespace kvn::call {

struct ScalerCache::Impl {
    FrameConv conv;
};

ScalerCache::ScalerCache() : impl(std::make_unique<Impl>()) {}
// Defined here, where Impl is complete, as unique_ptr needs that to delete it.
ScalerCache::~ScalerCache() = default;

FramePtr toFrame(const AVFrame* picture, ScalerCache& scalers)
{
    if (!picture)
        return {};
    return scalers.impl->conv.convert(*picture);
}

}  // namespace kvn::call
