/*
 * Encodes 48 kHz interleaved stereo float into Opus packets through FFmpeg. open() must succeed
 * first: it chooses the encoder and sample format and allocates the one frame and packet that are
 * used again for each block. encode() then converts a block into that frame, sends it and hands
 * the finished packets to the sink, while flush() ends the stream.
 */
#include "meetings/media/opus_encoder.h"

#include "meetings/media/encoder_options.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
#include <libavutil/dict.h>
}

#include <algorithm>
#include <cmath>

namespace kvn::telemost {

namespace {

constexpr int kSampleRate = 48000;
constexpr int kBitRate = 96000;
constexpr int kDefaultFrame = 960;

}  // namespace

// Clamping comes first, so 2.5 gives 32767 just as 1.0 does, and -1.0 gives -32767; without it
// loud samples would wrap round.
int16_t toS16(float sample) { return int16_t(std::lround(std::clamp(sample, -1.0f, 1.0f) * 32767.0f)); }

OpusEncoder::~OpusEncoder()
{
    avcodec_free_context(&context_);
    av_frame_free(&frame_);
    av_packet_free(&packet_);
}

bool OpusEncoder::open()
{
    const AVCodec* codec = avcodec_find_encoder_by_name("libopus");
    const bool own = !codec;
    if (own)
        codec = avcodec_find_encoder(AV_CODEC_ID_OPUS);
    if (!codec || !(context_ = avcodec_alloc_context3(codec)))
        return false;
    // FFmpeg marks its own Opus encoder experimental and refuses to open it without this.
    if (own)
        context_->strict_std_compliance = FF_COMPLIANCE_EXPERIMENTAL;
    context_->sample_rate = kSampleRate;
    av_channel_layout_default(&context_->ch_layout, 2);
    context_->bit_rate = kBitRate;
    // Takes the first format the encoder accepts, float before 16-bit; fill() has a branch for
    // each of the three.
    context_->sample_fmt = codecTakesSampleFormat(codec, AV_SAMPLE_FMT_FLT)    ? AV_SAMPLE_FMT_FLT
                           : codecTakesSampleFormat(codec, AV_SAMPLE_FMT_FLTP) ? AV_SAMPLE_FMT_FLTP
                                                                               : AV_SAMPLE_FMT_S16;
    AVDictionary* options = nullptr;
    if (!own)
        call::applyEncoderOptions(context_, {{"application", "audio"}, {"frame_duration", "20"}}, &options);
    const int opened = avcodec_open2(context_, codec, &options);
    // avcodec_open2 leaves the options it did not use in the dictionary, so it is freed on success
    // and failure alike.
    av_dict_free(&options);
    if (opened < 0) {
        avcodec_free_context(&context_);
        return false;
    }
    // The fallback of 960 samples is 20 ms at 48 kHz, the frame duration asked of libopus.
    frameSize_ = context_->frame_size > 0 ? context_->frame_size : kDefaultFrame;
    frame_ = av_frame_alloc();
    packet_ = av_packet_alloc();
    if (!frame_ || !packet_) {
        // Nulls context_, which encode() and flush() test before doing anything; the destructor
        // frees whichever of the frame and packet was made.
        avcodec_free_context(&context_);
        return false;
    }
    frame_->format = context_->sample_fmt;
    frame_->sample_rate = kSampleRate;
    frame_->nb_samples = frameSize_;
    av_channel_layout_copy(&frame_->ch_layout, &context_->ch_layout);
    if (av_frame_get_buffer(frame_, 0) < 0) {
        avcodec_free_context(&context_);
        return false;
    }
    name_ = codec->name;
    return true;
}

// Reads 2 * frameSize_ floats, so 1920 for a frame of 960; the caller must supply a full block.
void OpusEncoder::fill(const float* samples)
{
    const int n = frameSize_;
    switch (context_->sample_fmt) {
    case AV_SAMPLE_FMT_FLT:
        std::copy(samples, samples + 2 * n, reinterpret_cast<float*>(frame_->data[0]));
        break;
    // Planar format: left samples go to plane 0 and right ones to plane 1.
    case AV_SAMPLE_FMT_FLTP:
        for (int i = 0; i < n; ++i) {
            reinterpret_cast<float*>(frame_->data[0])[i] = samples[2 * i];
            reinterpret_cast<float*>(frame_->data[1])[i] = samples[2 * i + 1];
        }
        break;
    default:
        for (int i = 0; i < 2 * n; ++i)
            reinterpret_cast<int16_t*>(frame_->data[0])[i] = toS16(samples[i]);
        break;
    }
}

void OpusEncoder::drain(const PacketSink& packet)
{
    while (avcodec_receive_packet(context_, packet_) >= 0) {
        if (packet)
            packet(packet_->data, packet_->size);
        av_packet_unref(packet_);
    }
}

void OpusEncoder::encode(const float* samples, int64_t pts, const PacketSink& packet)
{
    // The encoder may still hold a reference to the last frame's buffer; this gives the frame a
    // fresh one in that case, so sound not yet encoded is not overwritten.
    if (!context_ || av_frame_make_writable(frame_) < 0)
        return;
    fill(samples);
    frame_->pts = pts;
    if (avcodec_send_frame(context_, frame_) < 0)
        return;
    drain(packet);
}

void OpusEncoder::flush()
{
    if (!context_)
        return;
    // A null frame tells the encoder that the input has ended. The packets it still held are taken
    // out and discarded, since no sink is given, and it accepts no further frames after this.
    if (avcodec_send_frame(context_, nullptr) >= 0)
        drain(nullptr);
}

}  // namespace kvn::telemost
