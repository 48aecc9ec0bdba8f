#include "meetings/media/picture_decoder.h"
#include "platform/cpu_set.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <cstring>
#include <utility>

namespace kvn::telemost {

PictureDecoder::PictureDecoder(int threads, Lookup lookup)
    : threads_(threads), lookup_(std::move(lookup)), packet_(av_packet_alloc()), frame_(av_frame_alloc())
{
}

PictureDecoder::~PictureDecoder()
{
    close();
    av_packet_free(&packet_);
    av_frame_free(&frame_);
}

void PictureDecoder::close() { avcodec_free_context(&context_); }

PictureDecoder::Opened PictureDecoder::open(const std::string& codec)
{
    close();
    codec_ = codec;
    const AVCodecID id = codec == "vp9" ? AV_CODEC_ID_VP9 : codec == "vp8" ? AV_CODEC_ID_VP8 : AV_CODEC_ID_H264;
    const AVCodec* decoder = lookup_ ? lookup_(codec) : avcodec_find_decoder(id);
    if (!decoder)
        return Opened::Missing;
    context_ = avcodec_alloc_context3(decoder);
    if (!context_)
        return Opened::Failed;
    context_->flags |= AV_CODEC_FLAG_LOW_DELAY;
    context_->thread_count = codecThreads(threads_);
    context_->thread_type = FF_THREAD_SLICE;
    if (avcodec_open2(context_, decoder, nullptr) < 0) {
        close();
        return Opened::Failed;
    }
    return Opened::Open;
}

void PictureDecoder::flush()
{
    if (context_)
        avcodec_flush_buffers(context_);
}

PictureDecoder::Decoded PictureDecoder::decode(const std::vector<std::vector<uint8_t>>& units, int64_t ptsUs,
                                               bool keyframe)
{
    Decoded out;
    if (!context_ || !packet_ || !frame_) {
        out.error = true;
        return out;
    }
    for (const std::vector<uint8_t>& unit : units) {
        if (av_new_packet(packet_, int(unit.size())) < 0) {
            out.error = true;
            break;
        }
        std::memcpy(packet_->data, unit.data(), unit.size());
        packet_->pts = ptsUs;
        if (keyframe)
            packet_->flags |= AV_PKT_FLAG_KEY;
        const int sent = avcodec_send_packet(context_, packet_);
        av_packet_unref(packet_);
        if (sent < 0 && sent != AVERROR(EAGAIN)) {
            out.error = true;
            break;
        }
        while (avcodec_receive_frame(context_, frame_) == 0) {
            if (frame_->decode_error_flags != 0 || (frame_->flags & AV_FRAME_FLAG_CORRUPT))
                ++out.flagged;
            av_frame_free(&out.picture);
            out.picture = av_frame_clone(frame_);
            av_frame_unref(frame_);
        }
    }
    if (out.error)
        av_frame_free(&out.picture);
    return out;
}

}  // namespace kvn::telemost
