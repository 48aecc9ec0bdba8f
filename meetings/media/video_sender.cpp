#include "meetings/media/video_sender.h"

#include "meetings/media/nv12_scale.h"
#include "meetings/media/send_feedback.h"
#include "meetings/media/send_rate.h"
#include "meetings/media/vp8_packetizer.h"
#include "platform/rtc/h264_rtp_packetizer.h"
#include "platform/rtc/pli_handler.h"
#include "platform/rtc/rtcp_nack_responder.h"
#include "platform/rtc/rtcp_sr_reporter.h"
#include "platform/rtc/rtp_packetizer.h"
#include "platform/rtc/track.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <QtCore/QDebug>
#include <QtCore/QString>

#include <cstdlib>

namespace kvn::telemost {

namespace {

constexpr size_t kH264Fragment = 1150;
constexpr size_t kRetransmissionHistory = 2048;
constexpr int64_t kPendingSliceUs = 200000;
constexpr int64_t kRateReopenUs = 3000000;

}  // namespace

// The encoder thread's own state: one encoder, the rate, the key-frame
// spacing and the timeline of what it sends.
class VideoEncodeThread {
public:
    explicit VideoEncodeThread(VideoSender& sender) : sender_(sender), timestampBase_(randomSsrc()) {}
    ~VideoEncodeThread() { encoder_.close(); }

    void encode(Nv12Picture picture)
    {
        std::shared_ptr<rtc::Track> track;
        std::shared_ptr<SendFeedback> feedback;
        {
            std::lock_guard lock(sender_.trackMutex_);
            track = sender_.track_;
            feedback = sender_.feedback_;
        }
        if (!track || !sender_.sending.load() || !track->isOpen() || picture.width < 16 || picture.height < 16) {
            // The first picture after the pause is a key frame.
            sender_.keyframeRequested = true;
            return;
        }
        scaleToBudget(picture, sender_.maxPixels.load());
        const int64_t now = sender_.clock_->nowUs();
        const int target = sender_.targetKbps.load();
        const int fps = sender_.fps.load();
        const int kbps = rate(target, feedback.get(), now);
        const bool targetChanged = target != previousTarget_;
        previousTarget_ = target;

        if (encoder_.isOpen() && !encoder_.fixedRate && encoder_.kbps != kbps && encoder_.width == picture.width &&
            encoder_.height == picture.height && encoder_.fps == fps) {
            setLiveRate(encoder_, kbps);
            sender_.shared_->kbps = kbps;
        }
        if (needsOpening(picture, fps, kbps, target, targetChanged, now) && !open(picture, fps, kbps, now))
            return;
        send(picture, *track, now);
    }

private:
    int rate(int target, const SendFeedback* feedback, int64_t now)
    {
        bool reported = false;
        int loss = 0;
        if (feedback) {
            const int64_t reportUs = feedback->reportUs.load();
            if (reportUs != lastReportUs_) {
                lastReportUs_ = reportUs;
                loss = feedback->fractionLost.load() * 100 / 256;
                sender_.loss_ = loss;
                reported = true;
            }
        }
        return rate_.step(target, reported, loss, now);
    }

    bool needsOpening(const Nv12Picture& picture, int fps, int kbps, int target, bool targetChanged, int64_t now) const
    {
        if (!encoder_.isOpen() || encoder_.width != picture.width || encoder_.height != picture.height ||
            encoder_.fps != fps)
            return true;
        if (encoder_.kbps == kbps)
            return false;
        // Small adaptive steps wait for a larger one, a return to the target
        // or the user's own change; at most once per 3 s for rate alone.
        const bool large = kbps == target || std::abs(kbps - encoder_.kbps) * 100 > encoder_.kbps * 15;
        return targetChanged || (large && now - lastOpenUs_ > kRateReopenUs);
    }

    bool open(const Nv12Picture& picture, int fps, int kbps, int64_t now)
    {
        lastOpenUs_ = now;
        std::string error;
        const bool opened = sender_.h264.load() ? openH264Encoder(encoder_, picture.width, picture.height, fps, kbps, error)
                                                : openVp8Encoder(encoder_, picture.width, picture.height, fps, kbps, error);
        if (!opened) {
            if (error != lastError_) {
                qWarning().noquote() << QStringLiteral("Telemost: camera encoder: %1").arg(QString::fromStdString(error));
                lastError_ = error;
            }
            return false;
        }
        {
            std::lock_guard lock(sender_.statsMutex_);
            sender_.encoder_ = encoder_.name;
        }
        sender_.shared_->width = encoder_.width;
        sender_.shared_->height = encoder_.height;
        sender_.shared_->kbps = encoder_.kbps;
        sender_.keyframeRequested = true;
        return true;
    }

    void send(const Nv12Picture& picture, rtc::Track& track, int64_t now)
    {
        if (origin_ < 0)
            origin_ = picture.timestampUs;  // never reset: timestamps run on across reopenings
        int64_t pts = (picture.timestampUs - origin_) * 9 / 100;
        if (pts <= encoder_.lastPts)
            pts = encoder_.lastPts + 1;
        encoder_.lastPts = pts;
        if (!fillEncoderFrame(encoder_, picture))
            return;
        AVFrame* frame = encoder_.frame;
        frame->pts = pts;
        // Requests closer together than 500 ms wait for a later picture.
        if (sender_.keyframeRequested.load() && keyframes_.take(true, now)) {
            sender_.keyframeRequested = false;
            frame->pict_type = AV_PICTURE_TYPE_I;
        } else {
            frame->pict_type = AV_PICTURE_TYPE_NONE;
        }
        if (avcodec_send_frame(encoder_.context, frame) < 0) {
            encoder_.close();  // reopened with the next picture
            return;
        }
        AVPacket* packet = encoder_.packet;
        while (avcodec_receive_packet(encoder_.context, packet) == 0) {
            const size_t size = size_t(packet->size);
            const uint32_t timestamp = uint32_t(timestampBase_ + uint64_t(packet->pts));
            try {
                track.sendFrame(reinterpret_cast<const std::byte*>(packet->data), size, rtc::FrameInfo(timestamp));
            } catch (...) {
                // a track closing under us; the next picture tries again
            }
            av_packet_unref(packet);
            ++sender_.frames_;
            sender_.bytes_ += int64_t(size);
        }
    }

    VideoSender& sender_;
    VideoEncoder encoder_;
    RateController rate_;
    KeyframeGate keyframes_;
    const uint32_t timestampBase_;
    int64_t origin_ = -1;
    int previousTarget_ = -1;
    int64_t lastReportUs_ = 0;
    int64_t lastOpenUs_ = 0;
    std::string lastError_;
};

VideoSender::VideoSender(std::shared_ptr<MediaClock> clock) : ssrc(randomSsrc() | 1u), clock_(std::move(clock)) {}

VideoSender::~VideoSender() { stop(); }

void VideoSender::attach(std::shared_ptr<rtc::Track> track, int payloadType, bool useH264, const RtpExtensions& extensions)
{
    if (!track)
        return;
    thread_.attach([&] { install(std::move(track), payloadType, useH264, extensions); }, [this] { encodeLoop(); });
}

void VideoSender::install(std::shared_ptr<rtc::Track> track, int payloadType, bool useH264,
                          const RtpExtensions& extensions)
{
    h264 = useH264;
    auto config = std::make_shared<rtc::RtpPacketizationConfig>(ssrc, "kavren", uint8_t(payloadType), 90000);
    if (extensions.midId > 0 && !extensions.mid.empty()) {
        config->midId = uint8_t(extensions.midId);
        config->mid = extensions.mid;
    }
    if (extensions.ridId > 0 && !extensions.rid.empty()) {
        config->ridId = uint8_t(extensions.ridId);
        config->rid = extensions.rid;
    }
    std::shared_ptr<rtc::MediaHandler> head;
    if (useH264)
        head = std::make_shared<rtc::H264RtpPacketizer>(rtc::H264RtpPacketizer::Separator::StartSequence, config,
                                                        kH264Fragment);
    else
        head = std::make_shared<Vp8Packetizer>(config);
    if (extensions.layersId > 0) {
        head->addToChain(std::make_shared<LayersWriter>(
            extensions.layersId, [shared = shared_](int& width, int& height, int& fps, int& kbps) {
                width = shared->width;
                height = shared->height;
                fps = shared->fps;
                kbps = shared->kbps;
            }));
    }
    head->addToChain(std::make_shared<rtc::RtcpSrReporter>(config));
    head->addToChain(std::make_shared<rtc::RtcpNackResponder>(kRetransmissionHistory));
    // The handlers hold what they reach, not the sender: the track may
    // outlive it.
    head->addToChain(std::make_shared<rtc::PliHandler>([shared = shared_] {
        shared->keyframeRequested = true;
        ++shared->plis;
    }));
    auto feedback = std::make_shared<SendFeedback>(ssrc, clock_);
    head->addToChain(feedback);
    track->setMediaHandler(head);
    std::lock_guard lock(trackMutex_);
    track_ = std::move(track);
    feedback_ = std::move(feedback);
}

void VideoSender::push(Nv12Picture picture)
{
    {
        std::lock_guard lock(pendingMutex_);
        pending_ = std::move(picture);
        hasPending_ = true;
    }
    pendingCond_.notify_one();
}

VideoSender::Stats VideoSender::stats() const
{
    Stats out;
    out.frames = frames_.load();
    out.bytes = bytes_.load();
    out.plis = shared_->plis.load();
    out.width = shared_->width.load();
    out.height = shared_->height.load();
    out.kbps = shared_->kbps.load();
    out.loss = loss_.load();
    std::lock_guard lock(statsMutex_);
    out.encoder = encoder_;
    return out;
}

void VideoSender::stop()
{
    thread_.stop(
        [this] {
            std::lock_guard lock(pendingMutex_);
            pendingCond_.notify_all();
        },
        [this] {
            std::lock_guard lock(trackMutex_);
            return std::move(track_);
        });
}

void VideoSender::encodeLoop()
{
    VideoEncodeThread state(*this);
    while (true) {
        Nv12Picture picture;
        {
            std::unique_lock lock(pendingMutex_);
            while (!stopping.load() && !hasPending_) {
                const int64_t deadline = clock_->nowUs() + kPendingSliceUs;
                clock_->waitUntil(pendingCond_, lock, deadline);
            }
            if (stopping.load())
                return;
            picture = std::move(pending_);
            hasPending_ = false;
        }
        state.encode(std::move(picture));
    }
}

}  // namespace kvn::telemost
