#include "meetings/media/audio_sender.h"

#include "meetings/media/encoder_options.h"
#include "meetings/media/send_feedback.h"
#include "platform/denormals.h"
#include "platform/rtc/audio_rtp_packetizer.h"
#include "platform/rtc/rtcp_sr_reporter.h"
#include "platform/rtc/track.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
#include <libavutil/dict.h>
}

#include <QtCore/QDebug>
#include <QtCore/QString>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

namespace kvn::telemost {

namespace {

constexpr size_t kMaxQueuedFloats = 48000;
constexpr size_t kKeptFloats = 3840;

// The open Opus encoder of the sender's thread, or none.
struct OpusEncoder {
    AVCodecContext* context = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    int frameSize = 960;

    ~OpusEncoder()
    {
        avcodec_free_context(&context);
        av_frame_free(&frame);
        av_packet_free(&packet);
    }

    bool open()
    {
        const AVCodec* codec = avcodec_find_encoder_by_name("libopus");
        const bool own = !codec;
        if (own)
            codec = avcodec_find_encoder(AV_CODEC_ID_OPUS);
        if (!codec || !(context = avcodec_alloc_context3(codec)))
            return false;
        if (own)
            context->strict_std_compliance = FF_COMPLIANCE_EXPERIMENTAL;
        context->sample_rate = 48000;
        av_channel_layout_default(&context->ch_layout, 2);
        context->bit_rate = 96000;
        context->sample_fmt = codecTakesSampleFormat(codec, AV_SAMPLE_FMT_FLT)    ? AV_SAMPLE_FMT_FLT
                              : codecTakesSampleFormat(codec, AV_SAMPLE_FMT_FLTP) ? AV_SAMPLE_FMT_FLTP
                                                                                  : AV_SAMPLE_FMT_S16;
        AVDictionary* options = nullptr;
        if (!own)
            call::applyEncoderOptions(context, {{"application", "audio"}, {"frame_duration", "20"}}, &options);
        const int opened = avcodec_open2(context, codec, &options);
        av_dict_free(&options);
        if (opened < 0)
            return false;
        frameSize = context->frame_size > 0 ? context->frame_size : 960;
        frame = av_frame_alloc();
        packet = av_packet_alloc();
        if (!frame || !packet)
            return false;
        frame->format = context->sample_fmt;
        frame->sample_rate = 48000;
        frame->nb_samples = frameSize;
        av_channel_layout_copy(&frame->ch_layout, &context->ch_layout);
        return av_frame_get_buffer(frame, 0) >= 0;
    }

    // The interleaved stereo work buffer into the frame's format.
    void fill(const std::vector<float>& work)
    {
        const int n = frameSize;
        switch (context->sample_fmt) {
        case AV_SAMPLE_FMT_FLT:
            std::copy(work.begin(), work.end(), reinterpret_cast<float*>(frame->data[0]));
            break;
        case AV_SAMPLE_FMT_FLTP:
            for (int i = 0; i < n; ++i) {
                reinterpret_cast<float*>(frame->data[0])[i] = work[size_t(2 * i)];
                reinterpret_cast<float*>(frame->data[1])[i] = work[size_t(2 * i + 1)];
            }
            break;
        default:
            for (size_t i = 0; i < work.size(); ++i)
                reinterpret_cast<int16_t*>(frame->data[0])[i] = toS16(work[i]);
            break;
        }
    }
};

}  // namespace

void appendBounded(std::deque<float>& queue, const float* samples, size_t frames)
{
    if (queue.size() > kMaxQueuedFloats)
        queue.erase(queue.begin(), queue.end() - long(kKeptFloats));
    queue.insert(queue.end(), samples, samples + 2 * frames);
}

int16_t toS16(float sample) { return int16_t(std::lround(std::clamp(sample, -1.0f, 1.0f) * 32767.0f)); }

AudioSender::AudioSender() : ssrc(randomSsrc() | 2u) {}

AudioSender::~AudioSender() { stop(); }

void AudioSender::attach(std::shared_ptr<rtc::Track> track, int payloadType)
{
    if (!track)
        return;
    thread_.attach(
        [&] {
            auto config = std::make_shared<rtc::RtpPacketizationConfig>(ssrc, "kavren", uint8_t(payloadType), 48000);
            auto head = std::make_shared<rtc::AudioRtpPacketizer<48000>>(config);
            head->addToChain(std::make_shared<rtc::RtcpSrReporter>(config));
            track->setMediaHandler(head);
            std::lock_guard lock(trackMutex_);
            track_ = std::move(track);
        },
        [this] {
            flushDenormalsToZero();
            encodeLoop();
        });
}

void AudioSender::push(const float* samples, size_t frames)
{
    {
        std::lock_guard lock(queueMutex_);
        appendBounded(queue_, samples, frames);
    }
    queueCond_.notify_one();
}

void AudioSender::stop()
{
    thread_.stop(
        [this] {
            std::lock_guard lock(queueMutex_);
            queueCond_.notify_all();
        },
        [this] {
            std::lock_guard lock(trackMutex_);
            return std::move(track_);
        });
}

void AudioSender::encodeLoop()
{
    OpusEncoder encoder;
    if (!encoder.open()) {
        qWarning().noquote() << QStringLiteral("Telemost: no Opus encoder — the meeting does not hear Kavren");
        return;
    }
    const size_t block = 2 * size_t(encoder.frameSize);
    std::vector<float> work(block);
    const uint32_t timestampBase = randomSsrc();
    int64_t pts = 0;
    while (true) {
        {
            std::unique_lock lock(queueMutex_);
            while (!stopping.load() && queue_.size() < block)
                queueCond_.wait_for(lock, std::chrono::milliseconds(100));
            if (stopping.load())
                break;
            std::copy(queue_.begin(), queue_.begin() + long(block), work.begin());
            queue_.erase(queue_.begin(), queue_.begin() + long(block));
        }
        std::shared_ptr<rtc::Track> track;
        {
            std::lock_guard lock(trackMutex_);
            track = track_;
        }
        if (av_frame_make_writable(encoder.frame) < 0)
            continue;
        if (!sending.load())
            std::fill(work.begin(), work.end(), 0.0f);
        encoder.fill(work);
        encoder.frame->pts = pts;
        if (avcodec_send_frame(encoder.context, encoder.frame) >= 0) {
            while (avcodec_receive_packet(encoder.context, encoder.packet) == 0) {
                if (track && track->isOpen()) {
                    try {
                        const uint32_t timestamp = uint32_t(timestampBase + uint64_t(encoder.packet->pts));
                        track->sendFrame(reinterpret_cast<const std::byte*>(encoder.packet->data),
                                         size_t(encoder.packet->size), rtc::FrameInfo(timestamp));
                        ++packetsSent;
                    } catch (...) {
                    }
                }
                av_packet_unref(encoder.packet);
            }
        }
        pts += encoder.frameSize;  // also when the encoder refused the frame
    }
    // Flushed; what it still holds is not sent.
    avcodec_send_frame(encoder.context, nullptr);
    while (avcodec_receive_packet(encoder.context, encoder.packet) == 0)
        av_packet_unref(encoder.packet);
}

}  // namespace kvn::telemost
