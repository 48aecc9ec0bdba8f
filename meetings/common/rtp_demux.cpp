/*
 * Sorts incoming RTP by SSRC to a video or audio receiver and returns RTCP through one track. The
 * take method records each matched packet's arrival, and routed later turns those records into
 * feedback and prompts the track to send what the pump holds. Both work on shared state under
 * lock_, but release it before calling a receiver or the track.
 */
#include "meetings/common/rtp_demux.h"

#include "meetings/media/audio_receiver.h"
#include "meetings/media/media_clock.h"
#include "meetings/media/video_receiver.h"
#include "platform/rtc/rtp_packets.h"
#include "platform/rtc/track.h"

namespace kvn::meeting {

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
    // Holding only a weak pointer lets a receiver keep this function without keeping the
    // demultiplexer alive; the lock holds it for the length of the call.
    return [demux = std::move(demux)](const std::vector<std::uint8_t>& packet) {
        if (const std::shared_ptr<RtpDemux> alive = demux.lock())
            alive->pump->queueRtcp(packet);
    };
}

bool RtpDemux::take(std::uint32_t ssrc, const rtc::message_ptr& packet, const rtc::RtpHeader& header)
{
    const std::int64_t nowUs = clock_->nowUs();
    Route route;
    {
        std::lock_guard lock(lock_);
        // Set afresh by every packet, so routed resumes as soon as a later packet matches again.
        detached_ = !match(ssrc, route);
        if (detached_)
            return false;  // the session is gone: the packet passes on untouched
        // Recorded before the receiver is checked, so a packet that nobody takes is still reported
        // as arrived, not lost.
        twcc.record(header, twccExtension(), nowUs);
        ++packets;
        // Zero leaves the last video SSRC in place for the feedback.
        if (route.mediaSsrc != 0)
            mediaSsrc_ = route.mediaSsrc;
        if (!route.video && !route.audio)
            ++unknown;
    }
    // Decoding never runs under a lock.
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(packet->data());
    // The route owns shared pointers, so the receiver survives this call even if the session drops
    // it once the lock is released.
    if (route.video)
        route.video->push(header, bytes, packet->size());
    else if (route.audio)
        route.audio->push(header, bytes, packet->size());  // ignored once stopped
    return true;
}

void RtpDemux::routed()
{
    const std::int64_t nowUs = clock_->nowUs();
    std::shared_ptr<rtc::Track> track;
    {
        std::lock_guard lock(lock_);
        if (detached_)
            return;
        // With the last feedback at 100000 us, 149999 is too early and 150000 is due. The time
        // moves on even when no feedback gets built, so the next try also waits 50 ms.
        if (nowUs - lastFeedbackUs_ >= kFeedbackGapUs) {
            lastFeedbackUs_ = nowUs;
            std::vector<std::uint8_t> feedback;
            if (twccExtension() > 0 && twcc.buildFeedback(feedback, feedbackSsrc_, mediaSsrc_))
                pump->queueRtcp(std::move(feedback));
        }
        // Copied under the lock so that the track can be used after its release.
        track = track_;
    }
    if (track && !pump->empty() && track->isOpen()) {
        try {
            track->requestBitrate(0);
        } catch (...) {
            // a closing track: the queue waits for the next packet
        }
    }
}

}  // namespace kvn::meeting
