#include "meetings/common/rtp_demux.h"

#include "meetings/media/audio_receiver.h"
#include "meetings/media/media_clock.h"
#include "meetings/media/video_receiver.h"
#include "platform/rtc/rtp_packets.h"
#include "platform/rtc/track.h"

namespace kvn::meet {

namespace {

constexpr std::int64_t kFeedbackGapUs = 50000;

}  // namespace

RtpDemux::RtpDemux(std::shared_ptr<telemost::MediaClock> clock)
    : pump(std::make_shared<telemost::RtcpPump>()), clock_(clock ? std::move(clock) : telemost::steadyClock())
{
}

RtpDemux::~RtpDemux() = default;

void RtpDemux::setFeedbackSsrc(std::uint32_t ssrc)
{
    std::lock_guard lock(lock_);
    feedbackSsrc_ = ssrc;
}

std::uint32_t RtpDemux::feedbackSsrc()
{
    std::lock_guard lock(lock_);
    return feedbackSsrc_;
}

std::function<void(const std::vector<std::uint8_t>&)> RtpDemux::rtcpSender(std::weak_ptr<RtpDemux> demux)
{
    return [demux = std::move(demux)](const std::vector<std::uint8_t>& packet) {
        if (const std::shared_ptr<RtpDemux> alive = demux.lock())
            alive->pump->queueRtcp(packet);
    };
}

void RtpDemux::incoming(rtc::message_vector& messages, const rtc::message_callback&)
{
    const std::int64_t nowUs = clock_->nowUs();
    std::vector<bool> consumed(messages.size(), false);
    bool gone = false;
    for (std::size_t i = 0; i < messages.size(); ++i) {
        const rtc::message_ptr& message = messages[i];
        if (!message || message->type != rtc::Message::Binary)
            continue;
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(message->data());
        rtc::RtpHeader header;
        if (!rtc::readRtpHeader(bytes, message->size(), header))
            continue;
        Route route;
        {
            std::lock_guard lock(lock_);
            if (!match(header.ssrc, route)) {
                gone = true;
                break;
            }
            twcc.record(bytes, message->size(), twccExtension(), nowUs);
            ++packets;
            if (route.mediaSsrc != 0)
                mediaSsrc_ = route.mediaSsrc;
            if (!route.video && !route.audio)
                ++unknown;
        }
        // Decoding never runs under a lock.
        if (route.video)
            route.video->push(bytes, message->size());
        else if (route.audio)
            route.audio->push(bytes, message->size());  // ignored once stopped
        consumed[i] = true;
    }
    std::size_t kept = 0;
    for (std::size_t i = 0; i < messages.size(); ++i)
        if (!consumed[i])
            messages[kept++] = std::move(messages[i]);
    messages.resize(kept);
    if (gone)
        return;

    std::shared_ptr<rtc::Track> track;
    {
        std::lock_guard lock(lock_);
        if (nowUs - lastFeedbackUs_ >= kFeedbackGapUs) {
            lastFeedbackUs_ = nowUs;
            std::vector<std::uint8_t> feedback;
            if (twccExtension() > 0 && twcc.buildFeedback(feedback, feedbackSsrc_, mediaSsrc_))
                pump->queueRtcp(std::move(feedback));
        }
        track = track_;
    }
    if (track && !pump->empty() && track->isOpen()) {
        try {
            track->requestBitrate(0);
        } catch (...) {
            // a closing track: the queue waits for the next batch
        }
    }
}

}  // namespace kvn::meet
