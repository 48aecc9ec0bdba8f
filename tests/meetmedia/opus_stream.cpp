/*
 * Produces a stereo sine tone as Opus in RTP packets, and estimates the pitch of decoded sound by
 * counting zero crossings. A test feeds the packets to a receiver and measures what comes back, so
 * no recorded sound is needed. An empty packet list means that the encoder could not be used, and
 * callers check for it before going on.
 */
#include "opus_stream.h"

#include "rtp_builder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
}

#include <cmath>

namespace kvn::telemost::test {

std::vector<std::vector<uint8_t>> opusPackets(int frames, double hz, double amplitude, uint32_t ssrc)
{
    std::vector<std::vector<uint8_t>> out;
    const AVCodec* codec = avcodec_find_encoder_by_name("libopus");
    if (!codec)
        return out;
    AVCodecContext* context = avcodec_alloc_context3(codec);
    context->sample_rate = 48000;
    av_channel_layout_default(&context->ch_layout, 2);
    context->sample_fmt = AV_SAMPLE_FMT_FLT;
    context->bit_rate = 96000;
    if (avcodec_open2(context, codec, nullptr) < 0) {
        avcodec_free_context(&context);
        return out;
    }
    // The encoder sets frame_size when opened; 960 samples, 20 ms at 48 kHz, stand in if it
    // reports none.
    const int n = context->frame_size > 0 ? context->frame_size : 960;
    AVFrame* frame = av_frame_alloc();
    frame->format = AV_SAMPLE_FMT_FLT;
    frame->sample_rate = 48000;
    frame->nb_samples = n;
    av_channel_layout_copy(&frame->ch_layout, &context->ch_layout);
    av_frame_get_buffer(frame, 0);
    AVPacket* packet = av_packet_alloc();
    // Runs on across frames, so the sine keeps its phase and has no clicks at frame borders.
    int64_t sample = 0;
    uint16_t sequence = 1;
    for (int i = 0; i < frames; ++i) {
        // The encoder may still hold a reference to the previous buffer, so it must be made
        // writable before new samples go in.
        av_frame_make_writable(frame);
        auto* data = reinterpret_cast<float*>(frame->data[0]);
        for (int k = 0; k < n; ++k, ++sample)
            data[2 * k] = data[2 * k + 1] = float(amplitude * std::sin(2 * M_PI * hz * double(sample) / 48000));
        frame->pts = int64_t(i) * n;
        avcodec_send_frame(context, frame);
        while (avcodec_receive_packet(context, packet) == 0) {
            out.push_back(rtpPacket({.payloadType = 111, .sequence = sequence++, .timestamp = uint32_t(packet->pts),
                                     .ssrc = ssrc},
                                    std::vector<uint8_t>(packet->data, packet->data + packet->size)));
            av_packet_unref(packet);
        }
    }
    av_packet_free(&packet);
    av_frame_free(&frame);
    avcodec_free_context(&context);
    return out;
}

// Looks at the left channel only and counts two crossings per period, with zero taken as positive.
// At 48 kHz, 43200 frames with 792 crossings give 396 * 48000 / 43200 = 440. Empty input gives 0.
double toneHz(const std::vector<float>& samples, int rate)
{
    int crossings = 0;
    const size_t frames = samples.size() / 2;
    for (size_t i = 1; i < frames; ++i)
        if ((samples[2 * (i - 1)] < 0) != (samples[2 * i] < 0))
            ++crossings;
    return frames ? crossings / 2.0 * rate / double(frames) : 0;
}

}  // namespace kvn::telemost::test
