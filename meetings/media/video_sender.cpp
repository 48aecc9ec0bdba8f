/*
 * Encodes the newest pushed picture on a thread of its own and sends it through the track's chain
 * of handlers. push() swaps a picture into a single pending slot, encodeLoop() swaps it out, and
 * VideoEncodeThread scales, encodes and sends it. The handlers and the encoder meet in the atomics
 * of shared_: key-frame requests come in, the encoder's size and rate go out. trackMutex_,
 * pendingMutex_ and statsMutex_ each guard a separate group of members and are not nested here.
 */
#include "meetings/media/video_sender.h"

#include "meetings/media/nv12_scale.h"
#include "meetings/media/picture_encoder.h"
#include "meetings/media/send_feedback.h"
#include "meetings/media/vp8_packetizer.h"
#include "platform/rtc/h264_rtp_packetizer.h"
#include "platform/rtc/pli_handler.h"
#include "platform/rtc/rtcp_nack_responder.h"
#include "platform/rtc/rtcp_sr_reporter.h"
#include "platform/rtc/rtp_packetizer.h"
#include "platform/rtc/track.h"

#include <QtCore/QDebug>
#include <QtCore/QString>


namespace kvn::telemost {

namespace {

constexpr size_t kH264Fragment = 1150;
constexpr size_t kRetransmissionHistory = 2048;
// The longest single wait in microseconds: 0.2 s, so an idle loop wakes about five times a second
// to look at its conditions.
constexpr int64_t kPendingSliceUs = 200000;

}  // namespace

// The encoder thread's own state: the one picture encoder with the
// meetings' rules, and what it tells the sender.
class VideoEncodeThread {
public:
    explicit VideoEncodeThread(VideoSender& sender)
        : sender_(sender),
          encoder_({kMeetingRateRules, KeyframeGate::kMeetingSpacingUs}, randomSsrc(),
                   [&sender](VideoEncoder& encoder, int width, int height, int fps, int kbps, std::string& error) {
                       // Read at each opening, so an encoder opened after attach() changed the
                       // codec is of the new kind.
                       return sender.h264.load() ? openH264Encoder(encoder, width, height, fps, kbps, error)
                                                 : openVp8Encoder(encoder, width, height, fps, kbps, error);
                   },
                   events(sender))
    {
    }

    void encode(Nv12Picture& picture)
    {
        // The copies belong to the same install() and keep both objects alive through the
        // encoding, even if attach() or stop() takes the members away meanwhile.
        std::shared_ptr<rtc::Track> track;
        std::shared_ptr<SendFeedback> feedback;
        {
            std::lock_guard lock(sender_.trackMutex_);
            track = sender_.track_;
            feedback = sender_.feedback_;
        }
        // A missing or closed track and a picture under 16 pixels either way count as a pause,
        // just like sending being off.
        if (!track || !sender_.sending.load() || !track->isOpen() || picture.width < 16 || picture.height < 16) {
            // The first picture after the pause is a key frame.
            sender_.keyframeRequested = true;
            return;
        }
        // Changes the picture itself, so the encoder below already sees the reduced size. The
        // settings are loaded anew for each picture and a change takes effect with the next one.
        scaleToBudget(picture, sender_.maxPixels.load());
        encoder_.encode(picture, sender_.clock_->nowUs(), sender_.targetKbps.load(), sender_.fps.load(), feedback.get(),
                        sender_.keyframeRequested, [&](const uint8_t* data, size_t size, uint32_t timestamp) {
                            try {
                                track->sendFrame(reinterpret_cast<const std::byte*>(data), size, rtc::FrameInfo(timestamp));
                            } catch (...) {
                                // a track closing under us; the next picture tries again
                            }
                            ++sender_.frames_;
                            sender_.bytes_ += int64_t(size);
                        });
        sender_.loss_ = encoder_.lossPercent();
    }

private:
    static PictureEncoder::Events events(VideoSender& sender)
    {
        PictureEncoder::Events out;
        // The figures go to shared_, where the layers extension and stats() read them; until the
        // first opening the size is 0 and LayersWriter adds nothing. Only the name needs the
        // mutex, since a string cannot be atomic.
        out.opened = [&sender](const VideoEncoder& encoder) {
            {
                std::lock_guard lock(sender.statsMutex_);
                sender.encoder_ = encoder.name;
            }
            sender.shared_->width = encoder.width;
            sender.shared_->height = encoder.height;
            sender.shared_->kbps = encoder.kbps;
        };
        out.rateChanged = [&sender](int kbps) { sender.shared_->kbps = kbps; };
        out.failed = [&sender](const std::string& error) {
            qWarning().noquote() << QStringLiteral("%1: camera encoder: %2")
                                        .arg(QString::fromStdString(sender.service_), QString::fromStdString(error));
        };
        return out;
    }

    VideoSender& sender_;
    PictureEncoder encoder_;
};

// The lowest bit is forced on so that the SSRC is never 0: a draw of 0 becomes 1, a draw of 6
// becomes 7.
VideoSender::VideoSender(std::string service, std::shared_ptr<MediaClock> clock)
    : ssrc(randomSsrc() | 1u), service_(std::move(service)), clock_(std::move(clock))
{
}

VideoSender::VideoSender(std::shared_ptr<MediaClock> clock) : VideoSender("Media", std::move(clock)) {}

VideoSender::~VideoSender() { stop(); }

void VideoSender::attach(std::shared_ptr<rtc::Track> track, int payloadType, bool useH264, const RtpExtensions& extensions)
{
    if (!track)
        return;
    // The first function refers to this call's arguments, so it has to run before the call
    // returns; the second needs only the sender.
    thread_.attach([&] { install(std::move(track), payloadType, useH264, extensions); }, [this] { encodeLoop(); });
}

void VideoSender::install(std::shared_ptr<rtc::Track> track, int payloadType, bool useH264,
                          const RtpExtensions& extensions)
{
    h264 = useH264;
    auto config = std::make_shared<rtc::RtpPacketizationConfig>(ssrc, "kavren", uint8_t(payloadType), 90000);
    // An extension needs both a negotiated id and a value; with either one lacking it is left out.
    if (extensions.midId > 0 && !extensions.mid.empty()) {
        config->midId = uint8_t(extensions.midId);
        config->mid = extensions.mid;
    }
    if (extensions.ridId > 0 && !extensions.rid.empty()) {
        config->ridId = uint8_t(extensions.ridId);
        config->rid = extensions.rid;
    }
    // The order of the chain matters: the packetizer comes first because the others work on its
    // packets, and the layers writer precedes the NACK responder so that the packets kept for
    // retransmission already carry the extension.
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
        // Only raises a flag for the encoder thread. Several requests before the next picture
        // leave one flag set, while plis counts each of them.
        shared->keyframeRequested = true;
        ++shared->plis;
    }));
    auto feedback = std::make_shared<SendFeedback>(ssrc, clock_);
    head->addToChain(feedback);
    // The chain is in place before track_ is published, so the encoder thread cannot send through
    // a track that lacks it.
    track->setMediaHandler(head);
    std::lock_guard lock(trackMutex_);
    track_ = std::move(track);
    feedback_ = std::move(feedback);
}

void VideoSender::push(Nv12Picture& picture)
{
    {
        std::lock_guard lock(pendingMutex_);
        // If the thread has not taken the old picture, the caller gets that one back unencoded.
        // Three pushes before the thread wakes give offered 3, replaced 2 and one picture to
        // encode.
        std::swap(pending_, picture);
        if (hasPending_)
            ++replaced_;
        ++offered_;
        hasPending_ = true;
    }
    pendingCond_.notify_one();
}

void VideoSender::push(Nv12Picture&& picture)
{
    Nv12Picture taken = std::move(picture);
    // A named picture selects the swapping overload instead of calling this one again. The spent
    // buffer it receives is freed on return.
    push(taken);
}

VideoSender::Stats VideoSender::stats() const
{
    Stats out;
    out.offered = offered_.load();
    out.replaced = replaced_.load();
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
            // The loop tests stopping under this mutex, so the wake-up cannot fall between its
            // test and its wait and be missed.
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
    // Lives on this thread's stack, so the encoder is created, used and destroyed on one thread.
    VideoEncodeThread state(*this);
    Nv12Picture picture;  // the thread's own buffer, swapped with the pending one
    while (true) {
        {
            std::unique_lock lock(pendingMutex_);
            while (!stopping.load() && !hasPending_) {
                const int64_t deadline = clock_->nowUs() + kPendingSliceUs;
                clock_->waitUntil(pendingCond_, lock, deadline);
            }
            // Stopping wins over a waiting picture, which is then never encoded.
            if (stopping.load())
                return;
            std::swap(picture, pending_);
            hasPending_ = false;
        }
        // Runs after the lock is released, so that push() does not wait for the encoder.
        state.encode(picture);
    }
}

void VideoSender::setFormat(const SendFormat& format)
{
    // Two separate stores: a picture encoded between them may see the new rate with the old frame
    // rate. fps refers to shared_, so the layers extension follows it too.
    targetKbps = format.kbps;
    fps = format.fps;
}

}  // namespace kvn::telemost
