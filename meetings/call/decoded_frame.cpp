#include "meetings/call/decoded_frame.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

namespace kvn::call {

struct ScalerCache::Impl {
    SwsContext* context = nullptr;
    ~Impl() { sws_freeContext(context); }
};

ScalerCache::ScalerCache() : impl(std::make_unique<Impl>()) {}
ScalerCache::~ScalerCache() = default;

namespace {

bool planar420(int format) { return format == AV_PIX_FMT_YUV420P || format == AV_PIX_FMT_YUVJ420P; }

}  // namespace

FramePtr toFrame(const AVFrame* picture, ScalerCache& scalers)
{
    if (!picture || picture->width <= 0 || picture->height <= 0)
        return {};
    const bool full = picture->color_range == AVCOL_RANGE_JPEG || picture->format == AV_PIX_FMT_YUVJ420P;
    const int colourSpace = picture->colorspace == AVCOL_SPC_BT709 ? 709 : 601;
    const bool wrap = (planar420(picture->format) || picture->format == AV_PIX_FMT_NV12) && picture->linesize[0] > 0;
    if (wrap) {
        AVFrame* clone = av_frame_clone(picture);
        if (!clone)
            return {};
        // The decoder's picture lives as long as the frame wrapping it.
        std::shared_ptr<AVFrame> owner(clone, [](AVFrame* f) { av_frame_free(&f); });
        std::shared_ptr<VideoFrame> frame = VideoFrame::create();
        frame->format = picture->format == AV_PIX_FMT_NV12 ? Nv12 : I420;
        frame->width = clone->width;
        frame->height = clone->height;
        const int planes = frame->format == Nv12 ? 2 : 3;
        for (int i = 0; i < planes; ++i) {
            frame->planes[i] = clone->data[i];
            frame->strides[i] = clone->linesize[i];
        }
        frame->fullRange = full;
        frame->colourSpace = colourSpace;
        frame->owner = owner;
        return frame;
    }
    SwsContext*& context = scalers.impl->context;
    context = sws_getCachedContext(context, picture->width, picture->height, static_cast<AVPixelFormat>(picture->format),
                                   picture->width, picture->height, AV_PIX_FMT_NV12, SWS_BILINEAR, nullptr, nullptr,
                                   nullptr);
    if (!context)
        return {};
    std::shared_ptr<VideoFrame> frame = VideoFrame::allocate(Nv12, picture->width, picture->height);
    if (!frame || !frame->planes[0])
        return {};
    uint8_t* planes[4] = {frame->planes[0], frame->planes[1], nullptr, nullptr};
    int strides[4] = {frame->strides[0], frame->strides[1], 0, 0};
    sws_scale(context, picture->data, picture->linesize, 0, picture->height, planes, strides);
    frame->fullRange = full;
    frame->colourSpace = colourSpace;
    return frame;
}

}  // namespace kvn::call
