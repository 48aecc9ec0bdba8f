/*
 * Feeds H.264 access units to FFmpeg and turns the pictures that come out into the input's frames.
 * decode copies a unit into a packet, sends it, then drains the decoder, passing each picture
 * through toFrame to the sink before it returns. toFrame also works alone, with a ScalerCache of
 * the caller's. Packet, picture and scaling context are reused from call to call without a lock,
 * so one decoder or cache belongs to one thread at a time.
 */
#include "meetings/call/video_decoder.h"

#include "app/log.h"

#include <atomic>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

namespace kvn::call {

struct ScalerCache::Impl {
    // Null until a picture first needs converting; sws_freeContext accepts null.
    SwsContext* context = nullptr;
    ~Impl() { sws_freeContext(context); }
};

ScalerCache::ScalerCache() : impl(std::make_unique<Impl>()) {}
// Defined here because unique_ptr can delete Impl only where the type is complete.
ScalerCache::~ScalerCache() = default;

namespace {

// The J variant has the same plane layout and differs only in being full range, which toFrame
// records separately.
bool planar420(int format) { return format == AV_PIX_FMT_YUV420P || format == AV_PIX_FMT_YUVJ420P; }

}  // namespace

FramePtr toFrame(const AVFrame* picture, ScalerCache& scalers)
{
    if (!picture || picture->width <= 0 || picture->height <= 0)
        return {};
    const bool full = picture->color_range == AVCOL_RANGE_JPEG || picture->format == AV_PIX_FMT_YUVJ420P;
    // Anything not tagged BT.709 counts as 601, an untagged picture included.
    const int colourSpace = picture->colorspace == AVCOL_SPC_BT709 ? 709 : 601;
    // A negative line size means the rows are stored bottom up; such a picture goes through the
    // scaler instead of being wrapped.
    const bool wrap = (planar420(picture->format) || picture->format == AV_PIX_FMT_NV12) && picture->linesize[0] > 0;
    if (wrap) {
        // The clone is a new reference to the same pixel buffers, so the caller may unref its own
        // picture straight after.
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
    // A reference to the cache's slot, because sws_getCachedContext frees the old context when
    // size or format changes. Storing its result, even null, keeps a freed pointer from staying in
    // the cache.
    SwsContext*& context = scalers.impl->context;
    context = sws_getCachedContext(context, picture->width, picture->height, static_cast<AVPixelFormat>(picture->format),
                                   picture->width, picture->height, AV_PIX_FMT_NV12, SWS_BILINEAR, nullptr, nullptr,
                                   nullptr);
    if (!context)
        return {};
    std::shared_ptr<VideoFrame> frame = VideoFrame::allocate(Nv12, picture->width, picture->height);
    if (!frame || !frame->planes[0])
        return {};
    // sws_scale takes arrays of up to four planes; NV12 fills two, luma and interleaved chroma.
    // Source and target sizes are equal, so only the format changes.
    uint8_t* planes[4] = {frame->planes[0], frame->planes[1], nullptr, nullptr};
    int strides[4] = {frame->strides[0], frame->strides[1], 0, 0};
    sws_scale(context, picture->data, picture->linesize, 0, picture->height, planes, strides);
    frame->fullRange = full;
    frame->colourSpace = colourSpace;
    return frame;
}

struct H264Decoder::Impl {
    AVCodecContext* context = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    ScalerCache scalers;
    ~Impl()
    {
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&context);
    }
};

H264Decoder::H264Decoder() : impl_(std::make_unique<Impl>())
{
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_H264);
    AVCodecContext* context = codec ? avcodec_alloc_context3(codec) : nullptr;
    if (context) {
        context->flags |= AV_CODEC_FLAG_LOW_DELAY;
        // Slice threads share the work within one picture. Frame threads would hold pictures back
        // by about one per thread, against the low delay asked for above.
        context->thread_type = FF_THREAD_SLICE;
        // Zero lets FFmpeg choose the number of threads.
        context->thread_count = 0;
        // A failed open frees the context and sets it to null, so a null context is the one sign
        // of no decoder that available and decode test.
        if (avcodec_open2(context, codec, nullptr) < 0)
            avcodec_free_context(&context);
    }
    impl_->context = context;
    impl_->packet = av_packet_alloc();
    impl_->frame = av_frame_alloc();
    if (!impl_->context) {
        // Shared by all decoders in the process; exchange returns the old value, so just the first
        // to fail logs, whichever thread it is on.
        static std::atomic<bool> warned{false};
        if (!warned.exchange(true))
            logWarning(QStringLiteral("Kavren Call: no H.264 decoder"));
    }
}

H264Decoder::~H264Decoder() = default;

bool H264Decoder::available() const { return impl_->context != nullptr; }

H264Decoder::Result H264Decoder::decode(const AccessUnit& unit, std::int64_t mediaUs, const Sink& sink)
{
    if (!impl_->context || !impl_->packet || !impl_->frame)
        return Result::NoDecoder;
    AVPacket* packet = impl_->packet;
    // Allocates the payload plus the zeroed padding FFmpeg's bitstream readers may run into, which
    // is why the unit's bytes are copied and not pointed at.
    if (av_new_packet(packet, static_cast<int>(unit.bytes.size())) < 0)
        return Result::Failed;
    std::copy(unit.bytes.begin(), unit.bytes.end(), packet->data);
    // The media time travels through the decoder as the timestamp, so a picture that comes out
    // later still carries its own.
    packet->pts = mediaUs;
    if (unit.key)
        packet->flags |= AV_PKT_FLAG_KEY;
    const int sent = avcodec_send_packet(impl_->context, packet);
    av_packet_unref(packet);
    if (sent < 0 && sent != AVERROR(EAGAIN))
        return Result::Failed;
    // One unit can yield no picture or several, so Decoded doesn't promise a call of the sink.
    while (avcodec_receive_frame(impl_->context, impl_->frame) == 0) {
        Picture picture;
        picture.broken = impl_->frame->decode_error_flags != 0 || (impl_->frame->flags & AV_FRAME_FLAG_CORRUPT);
        picture.mediaUs = impl_->frame->pts != AV_NOPTS_VALUE ? impl_->frame->pts : mediaUs;
        // The frame can be empty when conversion fails, and it still goes to the sink, which has
        // to check.
        picture.frame = toFrame(impl_->frame, impl_->scalers);
        av_frame_unref(impl_->frame);
        sink(std::move(picture));
    }
    return Result::Decoded;
}

void H264Decoder::flush()
{
    // The reference pictures go too, so decoding picks up properly from the next keyframe.
    if (impl_->context)
        avcodec_flush_buffers(impl_->context);
}

}  // namespace kvn::call
