// Routing a leg's RTP to the video slots and the mixed audio, transport-wide
// feedback, and the flush of the RTCP pump through its track.
#include "meetings/teams/teams_demux.h"

#include "meetings/media/audio_receiver.h"
#include "meetings/media/media_clock.h"
#include "meetings/media/video_receiver.h"
#include "platform/rtc/track.h"

namespace kvn::teams {

namespace {

constexpr std::int64_t kFeedbackGapUs = 50000;
constexpr std::size_t kRtpHeader = 12;

std::uint32_t ssrcOf(const rtc::Message& message)
{
    const auto* b = reinterpret_cast<const std::uint8_t*>(message.data());
    return std::uint32_t(b[8]) << 24 | std::uint32_t(b[9]) << 16 | std::uint32_t(b[10]) << 8 | b[11];
}

}  // namespace

Teams::Demux::Demux(MediaSlots* owner, std::shared_ptr<telemost::MediaClock> clock)
    : pump(std::make_shared<RtcpPump>()), clock_(clock ? std::move(clock) : telemost::steadyClock()), owner_(owner)
{
}

Teams::Demux::~Demux() = default;

void Teams::Demux::setRtcpTrack(std::shared_ptr<rtc::Track> track)
{
    std::lock_guard lock(lock_);
    if (!track_)
        track_ = std::move(track);
}

void Teams::Demux::setSenderSsrc(std::uint32_t ssrc)
{
    std::lock_guard lock(lock_);
    senderSsrc_ = ssrc;
}

std::uint32_t Teams::Demux::senderSsrc()
{
    std::lock_guard lock(lock_);
    return senderSsrc_;
}

void Teams::Demux::detach()
{
    std::lock_guard lock(lock_);
    owner_ = nullptr;
    track_.reset();
}

std::function<void(const std::vector<std::uint8_t>&)> Teams::Demux::rtcpSender(std::weak_ptr<Demux> demux)
{
    return [demux = std::move(demux)](const std::vector<std::uint8_t>& packet) {
        if (const std::shared_ptr<Demux> alive = demux.lock())
            alive->pump->queueRtcp(packet);
    };
}

void Teams::Demux::incoming(rtc::message_vector& messages, const rtc::message_callback&)
{
    const std::int64_t nowUs = clock_->nowUs();
    std::vector<bool> consumed(messages.size(), false);
    bool detached = false;
    for (std::size_t i = 0; i < messages.size(); ++i) {
        const rtc::message_ptr& message = messages[i];
        if (!message || message->type != rtc::Message::Binary || message->size() < kRtpHeader)
            continue;
        const std::uint32_t ssrc = ssrcOf(*message);
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(message->data());
        std::shared_ptr<telemost::VideoReceiver> video;
        std::shared_ptr<telemost::AudioReceiver> audio;
        {
            std::lock_guard lock(lock_);
            if (!owner_) {
                detached = true;
                break;
            }
            twcc.record(bytes, message->size(), twccId.load(), nowUs);
            ++packets;
            std::lock_guard slots(owner_->slotMutex);
            for (const DemuxSlot& slot : owner_->slots)
                if (slot.ssrc == ssrc || (slot.rtxSsrc != 0 && slot.rtxSsrc == ssrc)) {
                    video = slot.receiver;
                    mediaSsrc_ = slot.ssrc;
                    break;
                }
            if (!video && ssrc == owner_->audioSsrc)
                audio = owner_->audio;
            if (!video && !audio)
                ++unknown;
        }
        // Decoding never runs under a lock.
        if (video)
            video->push(bytes, message->size());
        else if (audio)
            audio->push(bytes, message->size());  // ignored once stopped
        consumed[i] = true;
    }
    std::size_t kept = 0;
    for (std::size_t i = 0; i < messages.size(); ++i)
        if (!consumed[i])
            messages[kept++] = std::move(messages[i]);
    messages.resize(kept);
    if (detached)
        return;

    std::shared_ptr<rtc::Track> track;
    {
        std::lock_guard lock(lock_);
        if (nowUs - lastFeedbackUs_ >= kFeedbackGapUs) {
            lastFeedbackUs_ = nowUs;
            std::vector<std::uint8_t> feedback;
            if (twccId.load() > 0 && twcc.buildFeedback(feedback, senderSsrc_, mediaSsrc_))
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

}  // namespace kvn::teams
