#include "meetings/media/recv_feedback.h"

namespace kvn::telemost {
namespace {

// The clock rates of the layer's codecs.
uint32_t clockRateOf(const std::string& codec) { return codec == "opus" ? 48000 : 90000; }

rtc::RtcpReceivingSession::Settings settingsFor(const PayloadMap& payloads, bool video,
                                                const std::shared_ptr<MediaClock>& clock)
{
    rtc::RtcpReceivingSession::Settings settings;
    for (const auto& [type, codec] : payloads.codecs)
        settings.clockRates[type] = clockRateOf(codec);
    settings.retransmissions = payloads.rtx;
    settings.nacks = video;
    settings.senderSsrc = kFeedbackSenderSsrc;
    settings.clock = [clock] { return clock->nowUs(); };
    return settings;
}

}  // namespace

RecvFeedback::RecvFeedback(PayloadMap payloads, bool video, std::shared_ptr<MediaClock> clock)
    : rtc::RtcpReceivingSession(settingsFor(payloads, video, clock))
{
}

RecvFeedback::~RecvFeedback() = default;

}  // namespace kvn::telemost
