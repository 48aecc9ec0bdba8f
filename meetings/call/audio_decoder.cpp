/*
 * Decodes Opus packets with libavcodec and passes each frame through libswresample, which brings
 * its rate, sample format and channels to the one output form. Impl owns the codec context, a
 * packet and a frame reused by every call, and a resampler made for the first frame and remade
 * when the frame's form changes. decode() sends one packet and then drains the frames; the codec
 * keeps state between packets, so they belong in stream order on one decoder.
 */
#include "meetings/call/audio_decoder.h"

#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

namespace kvn::call {

struct AudioDecoder::Impl {
    AVCodecContext* context = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    SwrContext* resampler = nullptr;
    int lastFormat = -1;
    int lastRate = 0;
    int lastChannels = 0;
    std::vector<float> samples;

    // Each of these calls accepts a pointer that is still null, so an Impl whose set-up stopped
    // halfway is released the same way.
    ~Impl()
    {
        swr_free(&resampler);
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&context);
    }

    // A resampler to 48 kHz interleaved stereo float for this frame's form.
    bool ready(const AVFrame* f)
    {
        if (resampler && f->format == lastFormat && f->sample_rate == lastRate && f->ch_layout.nb_channels == lastChannels)
            return true;
        swr_free(&resampler);
        AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
        AVChannelLayout in{};
        if (av_channel_layout_copy(&in, &f->ch_layout) < 0)
            return false;
        const int made = swr_alloc_set_opts2(&resampler, &stereo, AV_SAMPLE_FMT_FLT, 48000, &in,
                                             static_cast<AVSampleFormat>(f->format), f->sample_rate, 0, nullptr);
        av_channel_layout_uninit(&in);
        if (made < 0 || swr_init(resampler) < 0) {
            // Back to null, so the next frame tries again instead of matching the last form.
            swr_free(&resampler);
            return false;
        }
        lastFormat = f->format;
        lastRate = f->sample_rate;
        lastChannels = f->ch_layout.nb_channels;
        return true;
    }
};

AudioDecoder::AudioDecoder() : impl_(std::make_unique<Impl>())
{
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_OPUS);
    AVCodecContext* context = codec ? avcodec_alloc_context3(codec) : nullptr;
    if (context) {
        context->sample_rate = 48000;
        av_channel_layout_default(&context->ch_layout, 2);
        // Freeing also nulls the pointer, which is how decode() learns that there is no decoder.
        if (avcodec_open2(context, codec, nullptr) < 0)
            avcodec_free_context(&context);
    }
    impl_->context = context;
    impl_->packet = av_packet_alloc();
    impl_->frame = av_frame_alloc();
}

AudioDecoder::~AudioDecoder() = default;

void AudioDecoder::decode(const std::uint8_t* payload, std::size_t size, const Sink& sink)
{
    Impl& d = *impl_;
    if (!d.context || !d.packet || !d.frame || size == 0)
        return;
    // Allocates the payload plus the zeroed padding that libavcodec may read past its end.
    if (av_new_packet(d.packet, static_cast<int>(size)) < 0)
        return;
    std::copy(payload, payload + size, d.packet->data);
    const int sent = avcodec_send_packet(d.context, d.packet);
    av_packet_unref(d.packet);
    if (sent < 0)
        return;
    while (avcodec_receive_frame(d.context, d.frame) == 0) {
        if (d.ready(d.frame)) {
            // An upper bound per channel: room for 960 frames takes 1920 floats.
            const int estimate = swr_get_out_samples(d.resampler, d.frame->nb_samples);
            if (estimate > 0) {
                d.samples.resize(static_cast<std::size_t>(estimate) * 2);
                uint8_t* out[1] = {reinterpret_cast<uint8_t*>(d.samples.data())};
                const int frames = swr_convert(d.resampler, out, estimate,
                                               const_cast<const uint8_t**>(d.frame->extended_data), d.frame->nb_samples);
                // The pointer leads into a buffer the next frame overwrites, so the sink must copy
                // what it keeps.
                if (frames > 0)
                    sink(d.samples.data(), frames);
            }
        }
        av_frame_unref(d.frame);
    }
}

}  // namespace kvn::call
