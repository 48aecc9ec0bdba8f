#include "meetings/media/audio_receiver.h"

#include "meetings/media/recv_feedback.h"
#include "meetings/media/track_release.h"
#include "platform/rtc/track.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <cstring>
#include <utility>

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
            swr_free(&resampler_);
            return 0;
        }
        format_ = frame.format;
        rate_ = frame.sample_rate;
        channels_ = frame.ch_layout.nb_channels;
        ++made_;
    }
    const int capacity = std::max(0, swr_get_out_samples(resampler_, frame.nb_samples));
    out.resize(size_t(2 * capacity));
    uint8_t* destination = reinterpret_cast<uint8_t*>(out.data());
    const int converted = swr_convert(resampler_, &destination, capacity, const_cast<const uint8_t**>(frame.extended_data),
                                      frame.nb_samples);
    return converted < 1 ? 0 : size_t(converted);
}

// Made at the first usable packet and kept until stop; without a context
// (no decoder, or it did not open) the receiver stays silent.
struct AudioReceiver::Decoder {
    AVCodecContext* context = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    SoundConverter converter;
    std::vector<float> buffer;

    Decoder()
    {
        const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_OPUS);
        if (!codec || !(context = avcodec_alloc_context3(codec)))
            return;
        context->sample_rate = 48000;
        av_channel_layout_default(&context->ch_layout, 2);
        if (avcodec_open2(context, codec, nullptr) < 0) {
            avcodec_free_context(&context);
            return;
        }
        packet = av_packet_alloc();
        frame = av_frame_alloc();
    }
    ~Decoder()
    {
        avcodec_free_context(&context);
        av_packet_free(&packet);
        av_frame_free(&frame);
    }
};

AudioReceiver::AudioReceiver(std::string name, AudioCallback onAudio) : name_(std::move(name)), onAudio_(std::move(onAudio)) {}

AudioReceiver::~AudioReceiver() { stop(); }

void AudioReceiver::attach(std::shared_ptr<rtc::Track> track)
{
    if (!track || stopped_.load())
        return;
    rtc::Description::Media media = track->description();
    PayloadMap payloads = choosePayloads(media, false);
    track->setDescription(std::move(media));
    track->setMediaHandler(std::make_shared<RecvFeedback>(payloads, false));
    std::weak_ptr<AudioReceiver> weak = weak_from_this();
    track->onMessage(
        [weak](rtc::binary data) {
            if (auto self = weak.lock())
                self->push(reinterpret_cast<const uint8_t*>(data.data()), data.size());
        },
        nullptr);
    std::shared_ptr<rtc::Track> previous;
    {
        std::lock_guard lock(mutex_);
        previous = std::exchange(track_, track);
        payloads_ = std::move(payloads);
    }
    if (previous != track)
        clearTrackCallbacks(previous);
}

void AudioReceiver::configure(PayloadMap payloads)
{
    std::lock_guard lock(mutex_);
    payloads_ = std::move(payloads);
}

void AudioReceiver::push(const uint8_t* data, size_t length)
{
    std::lock_guard lock(mutex_);
    RtpInfo info;
    if (stopped_.load() || !parseRtp(data, length, info) || !payloads_.codecs.count(info.payloadType) ||
        info.payloadLength == 0)
        return;
    ++packets_;
    if (!decoder_)
        decoder_ = std::make_unique<Decoder>();
    Decoder& d = *decoder_;
    if (!d.context || !d.packet || !d.frame || av_new_packet(d.packet, int(info.payloadLength)) < 0)
        return;
    std::memcpy(d.packet->data, info.payload, info.payloadLength);
    const int sent = avcodec_send_packet(d.context, d.packet);
    av_packet_unref(d.packet);
    if (sent < 0)
        return;
    while (avcodec_receive_frame(d.context, d.frame) == 0) {
        const size_t frames = d.converter.convert(*d.frame, d.buffer);
        av_frame_unref(d.frame);
        if (frames > 0)
            onAudio_(name_, d.buffer.data(), frames);
    }
}

void AudioReceiver::stop()
{
    if (stopped_.exchange(true))
        return;
    std::shared_ptr<rtc::Track> track;
    {
        std::lock_guard lock(mutex_);
        track = std::move(track_);
    }
    clearTrackCallbacks(track);
    std::lock_guard lock(mutex_);
    decoder_.reset();
}

}  // namespace kvn::telemost
