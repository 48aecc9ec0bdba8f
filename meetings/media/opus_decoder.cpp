/*
 * Decodes Opus payloads with FFmpeg and passes the sound to a sink as 48 kHz interleaved stereo
 * float. Each decoded frame goes through a SoundConverter, which keeps its resampler while the
 * input stays the same. The packet, frame and sample buffer are reused from call to call, so one
 * decoder must not be used by two threads at once.
 */
#include "meetings/media/opus_decoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <cstring>

namespace kvn::telemost {

SoundConverter::~SoundConverter() { swr_free(&resampler_); }

size_t SoundConverter::convert(const AVFrame& frame, std::vector<float>& out)
{
    if (!resampler_ || frame.format != format_ || frame.sample_rate != rate_ || frame.ch_layout.nb_channels != channels_) {
        swr_free(&resampler_);
        AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
        if (swr_alloc_set_opts2(&resampler_, &stereo, AV_SAMPLE_FMT_FLT, 48000, const_cast<AVChannelLayout*>(&frame.ch_layout),
                                AVSampleFormat(frame.format), frame.sample_rate, 0, nullptr) < 0 ||
            swr_init(resampler_) < 0) {
            // Leaves resampler_ null, so the next frame tries again instead of using a half-made
            // resampler.
            swr_free(&resampler_);
            return 0;
        }
        format_ = frame.format;
        rate_ = frame.sample_rate;
        channels_ = frame.ch_layout.nb_channels;
        ++made_;
    }
    // An upper bound that includes samples the resampler still holds. The vector is sized for it
    // at two floats a frame, so 960 frames take 1920 floats; only the returned count is valid
    // sound.
    const int capacity = std::max(0, swr_get_out_samples(resampler_, frame.nb_samples));
    out.resize(size_t(2 * capacity));
    uint8_t* destination = reinterpret_cast<uint8_t*>(out.data());
    const int converted = swr_convert(resampler_, &destination, capacity, const_cast<const uint8_t**>(frame.extended_data),
                                      frame.nb_samples);
    return converted < 1 ? 0 : size_t(converted);
}

struct OpusDecoder::Impl {
    AVCodecContext* context = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    SoundConverter converter;
    std::vector<float> buffer;

    ~Impl()
    {
        avcodec_free_context(&context);
        av_packet_free(&packet);
        av_frame_free(&frame);
    }
};

OpusDecoder::OpusDecoder() : impl_(std::make_unique<Impl>())
{
    Impl& d = *impl_;
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_OPUS);
    if (!codec || !(d.context = avcodec_alloc_context3(codec)))
        return;
    d.context->sample_rate = 48000;
    av_channel_layout_default(&d.context->ch_layout, 2);
    if (avcodec_open2(d.context, codec, nullptr) < 0) {
        // Sets the context back to null, which makes available() false and decode() do nothing.
        avcodec_free_context(&d.context);
        return;
    }
    d.packet = av_packet_alloc();
    d.frame = av_frame_alloc();
}

OpusDecoder::~OpusDecoder() = default;

bool OpusDecoder::available() const { return impl_->context && impl_->packet && impl_->frame; }

void OpusDecoder::decode(const uint8_t* payload, size_t size, const Sink& sink)
{
    Impl& d = *impl_;
    // The payload is copied into a packet from FFmpeg because its decoders may read past the data
    // and need the padding av_new_packet adds.
    if (!available() || size == 0 || av_new_packet(d.packet, int(size)) < 0)
        return;
    std::memcpy(d.packet->data, payload, size);
    const int sent = avcodec_send_packet(d.context, d.packet);
    // The decoder keeps its own reference to what it needs, so the packet can be emptied for the
    // next payload even when sending failed.
    av_packet_unref(d.packet);
    if (sent < 0)
        return;
    // Runs until the decoder wants more input or fails. The sink's pointer is good only during its
    // call, as the next frame overwrites the buffer.
    while (avcodec_receive_frame(d.context, d.frame) == 0) {
        const size_t frames = d.converter.convert(*d.frame, d.buffer);
        av_frame_unref(d.frame);
        if (frames > 0)
            sink(d.buffer.data(), frames);
    }
}

}  // namespace kvn::telemost
