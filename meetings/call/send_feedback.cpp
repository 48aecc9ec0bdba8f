#include "meetings/call/send_feedback.h"

#include "platform/rtc/rtcp_packets.h"

#include <chrono>

namespace kvn::call {

void SendFeedback::read(const std::uint8_t* data, std::size_t size, std::int64_t nowUs)
{
    if (size < 8)
        return;
    // A packet running past the compound ends the walk.
    rtc::forEachRtcp(data, size, [&](const rtc::RtcpView& packet) {
        for (const rtc::ReportBlock& block : rtc::readReportBlocks(packet))
            if (block.ssrc == ssrc_) {
                fractionLost_ = block.fractionLost;
                reportTimeUs_ = nowUs;
            }
        std::uint64_t bitrate = 0;
        std::vector<std::uint32_t> ssrcs;  // not consulted
        if (rtc::readRemb(packet, bitrate, ssrcs))
            rembBps_ = bitrate;
    });
}

void SendFeedback::incoming(rtc::message_vector& messages, const rtc::message_callback&)
{
    using namespace std::chrono;
    const std::int64_t now = duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
    for (const rtc::message_ptr& message : messages)
        if (message && message->type == rtc::Message::Control)
            read(reinterpret_cast<const std::uint8_t*>(message->data()), message->size(), now);
}

}  // namespace kvn::call
