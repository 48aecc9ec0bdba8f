// Decoded pictures of the meeting receivers as the compositor's frames:
// 4:2:0 planar without a copy, anything else through a per-thread scaler
// into NV12.
#include "meetings/common/input_binding.h"

#include <chrono>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
}

namespace kvn::meeting {

namespace {

std::int64_t steadyUs()
{
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

// The scaler of the calling thread, freed with the thread.
struct ThreadScaler {
    SwsContext* context = nullptr;
    ~ThreadScaler() { sws_freeContext(context); }
};

}  // namespace

FramePtr toFrame(const AVFrame* frame)
{
    if (!frame || frame->width <= 0 || frame->height <= 0)
        return nullptr;
    const auto format = AVPixelFormat(frame->format);
    const bool fullRange = frame->color_range == AVCOL_RANGE_JPEG || format == AV_PIX_FMT_YUVJ420P;
    const bool bt709 = frame->colorspace == AVCOL_SPC_BT709 ||
                       (frame->colorspace == AVCOL_SPC_UNSPECIFIED && frame->height >= 720);
    if ((format == AV_PIX_FMT_YUV420P || format == AV_PIX_FMT_YUVJ420P) && frame->linesize[0] > 0) {
        AVFrame* kept = av_frame_clone(frame);
        if (!kept)
            return nullptr;
        std::shared_ptr<VideoFrame> out = VideoFrame::create();
        out->format = I420;
        out->width = frame->width;
        out->height = frame->height;
        for (int plane = 0; plane < 3; ++plane) {
            out->planes[plane] = kept->data[plane];
            out->strides[plane] = kept->linesize[plane];
        }
        out->fullRange = fullRange;
        out->colourSpace = bt709 ? 709 : 601;
        out->ptsUs = steadyUs();
        out->owner = std::shared_ptr<void>(kept, [](void* held) {
            AVFrame* f = static_cast<AVFrame*>(held);
            av_frame_free(&f);
        });
        return out;
    }
    thread_local ThreadScaler scaler;
    scaler.context = sws_getCachedContext(scaler.context, frame->width, frame->height, format, frame->width,
                                          frame->height, AV_PIX_FMT_NV12, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!scaler.context)
        return nullptr;
    std::shared_ptr<VideoFrame> out = VideoFrame::allocate(Nv12, frame->width, frame->height);
    if (!out)
        return nullptr;
    uint8_t* planes[4] = {out->planes[0], out->planes[1], nullptr, nullptr};
    int strides[4] = {out->strides[0], out->strides[1], 0, 0};
    sws_scale(scaler.context, frame->data, frame->linesize, 0, frame->height, planes, strides);
    out->fullRange = fullRange;
    out->colourSpace = bt709 ? 709 : 601;
    out->ptsUs = steadyUs();
    return out;
}

}  // namespace kvn::meeting
