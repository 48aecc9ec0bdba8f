// Routing the bridge's RTP by SSRC, transport-cc feedback, the RTCP pump.
#include "meetings/jitsi/demux.h"

#include "meetings/media/audio_receiver.h"
#include "meetings/media/media_clock.h"
#include "meetings/media/video_receiver.h"
#include "platform/rtc/track.h"

#include <QtGlobal>
#include <algorithm>

namespace kvn::jitsi {

namespace {

constexpr std::int64_t kFeedbackGapUs = 50000;
constexpr std::size_t kRtpHeader = 12;

bool feedbackOff()
{
    static const bool off = qEnvironmentVariableIsSet("KVN_JITSI_NO_TWCC");
    return off;
}

std::uint32_t ssrcOf(const rtc::Message& message)
{
    const auto* b = reinterpret_cast<const std::uint8_t*>(message.data());
    return std::uint32_t(b[8]) << 24 | std::uint32_t(b[9]) << 16 | std::uint32_t(b[10]) << 8 | b[11];
}

}  // namespace

void Jitsi::queueRtcp(const std::shared_ptr<RtcpPump>& pump, std::vector<std::uint8_t> packet)
{
    if (pump)
        pump->queueRtcp(std::move(packet));
}

Jitsi::Demux::Demux(MediaRoutes* session, std::shared_ptr<telemost::MediaClock> clock)
    : pump(std::make_shared<RtcpPump>()), clock_(clock ? std::move(clock) : telemost::steadyClock()),
      session_(session)
{
}

Jitsi::Demux::~Demux() = default;

void Jitsi::Demux::setTrack(std::shared_ptr<rtc::Track> track)
{
    std::lock_guard lock(lock_);
    track_ = std::move(track);
}

void Jitsi::Demux::setFeedbackSsrc(std::uint32_t ssrc)
{
    std::lock_guard lock(lock_);
    feedbackSsrc_ = ssrc;
}

void Jitsi::Demux::detach()
{
    std::lock_guard lock(lock_);
    session_ = nullptr;
}

std::function<void(const std::vector<std::uint8_t>&)> Jitsi::Demux::rtcpSender(std::weak_ptr<Demux> demux)
{
    return [demux = std::move(demux)](const std::vector<std::uint8_t>& packet) {
        if (const std::shared_ptr<Demux> alive = demux.lock())
            Jitsi::queueRtcp(alive->pump, packet);
    };
}

void Jitsi::Demux::incoming(rtc::message_vector& messages, const rtc::message_callback&)
{
    const std::int64_t nowUs = clock_->nowUs();
    std::vector<bool> consumed(messages.size(), false);
    bool tornDown = false;
    for (std::size_t i = 0; i < messages.size(); ++i) {
        const rtc::message_ptr& message = messages[i];
        if (!message || message->type != rtc::Message::Binary || message->size() < kRtpHeader)
            continue;
        const std::uint32_t ssrc = ssrcOf(*message);
        std::shared_ptr<telemost::VideoReceiver> video;
        std::shared_ptr<telemost::AudioReceiver> audio;
        {
            std::lock_guard lock(lock_);
            if (!session_) {
                tornDown = true;
                break;
            }
            const auto* bytes = reinterpret_cast<const std::uint8_t*>(message->data());
            twcc.record(bytes, message->size(), session_->twccId.load(), nowUs);
            ++packets;
            std::lock_guard media(session_->mediaMutex);
            const auto alias = session_->rtxToPrimary.find(ssrc);
            const std::uint32_t primary = alias != session_->rtxToPrimary.end() ? alias->second : ssrc;
            if (const auto found = session_->videoReceivers.find(primary); found != session_->videoReceivers.end()) {
                video = found->second;
                mediaSsrc_ = primary;
            } else if (const auto heard = session_->audioReceivers.find(ssrc); heard != session_->audioReceivers.end()) {
                audio = heard->second;
            } else {
                ++unknown;
            }
        }
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(message->data());
        if (video)
            video->push(bytes, message->size());
        else if (audio)
            audio->push(bytes, message->size());  // ignores packets once stopped
        consumed[i] = true;
    }
    std::size_t kept = 0;
    for (std::size_t i = 0; i < messages.size(); ++i)
        if (!consumed[i])
            messages[kept++] = std::move(messages[i]);
    messages.resize(kept);
    if (tornDown)
        return;

    std::shared_ptr<rtc::Track> track;
    {
        std::lock_guard lock(lock_);
        if (nowUs - lastFeedbackUs_ >= kFeedbackGapUs) {
            lastFeedbackUs_ = nowUs;
            std::vector<std::uint8_t> feedback;
            if (twcc.buildFeedback(feedback, feedbackSsrc_, mediaSsrc_) && !feedbackOff())
                Jitsi::queueRtcp(pump, std::move(feedback));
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

}  // namespace kvn::jitsi
