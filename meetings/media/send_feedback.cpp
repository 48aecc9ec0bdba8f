#include "meetings/media/send_feedback.h"

#include "platform/rtc/rtcp_packets.h"

#include <mutex>
#include <random>

namespace kvn::telemost {

SendFeedback::SendFeedback(uint32_t ssrc, std::shared_ptr<MediaClock> clock) : ssrc(ssrc), clock_(std::move(clock)) {}

SendFeedback::~SendFeedback() = default;

void SendFeedback::incoming(rtc::message_vector& messages, const rtc::message_callback&)
{
    for (const rtc::message_ptr& message : messages) {
        if (!message || message->type != rtc::Message::Control)
            continue;
        // A length that runs past the message ends the walk.
        rtc::forEachRtcp(reinterpret_cast<const uint8_t*>(message->data()), message->size(),
                         [&](const rtc::RtcpView& packet) {
                             for (const rtc::ReportBlock& block : rtc::readReportBlocks(packet))
                                 if (block.ssrc == ssrc) {
                                     fractionLost = block.fractionLost;
                                     reportUs = clock_->nowUs();
                                 }
                         });
    }
}

uint32_t randomSsrc()
{
    static std::mutex mutex;
    static std::mt19937 generator = [] {
        std::random_device device;
        return std::mt19937(device());
    }();
    std::lock_guard lock(mutex);
    return uint32_t(generator());
}

}  // namespace kvn::telemost
