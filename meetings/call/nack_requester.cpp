#include "meetings/call/nack_requester.h"

#include "meetings/call/call_net.h"
#include "platform/rtc/rtcp_packets.h"
#include "platform/rtc/rtp_packets.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>

namespace kvn::call {

namespace {

std::int64_t steadyUs()
{
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

int testLossPercent()
{
    static const int percent = [] {
        const char* value = std::getenv("KVN_CALL_TEST_LOSS");
        if (!value)
            return 0;
        char* end = nullptr;
        const long parsed = std::strtol(value, &end, 10);
        return end != value && *end == 0 && parsed > 0 ? static_cast<int>(std::min(parsed, 100L)) : 0;
    }();
    return percent;
}

std::vector<std::uint16_t> NackRequester::observe(std::uint16_t sequence, std::uint32_t ssrc, std::int64_t nowUs)
{
    std::lock_guard lock(mutex_);
    arrived(sequence, ssrc, nowUs);
    return missing_.due(nowUs);
}

void NackRequester::arrived(std::uint16_t sequence, std::uint32_t ssrc, std::int64_t nowUs)
{
    // Numbers are the stream's: another SSRC (a sender that started over)
    // starts the list again.
    if (ssrc != mediaSsrc_)
        missing_.clear();
    mediaSsrc_ = ssrc;
    missing_.arrived(sequence, nowUs);
}

void NackRequester::incoming(rtc::message_vector& messages, const rtc::message_callback& send)
{
    const std::int64_t now = steadyUs();
    std::vector<std::uint16_t> ask;
    std::uint32_t ssrc = 0;
    {
        std::lock_guard lock(mutex_);
        for (const rtc::message_ptr& message : messages) {
            if (!message || message->type != rtc::Message::Binary || message->size() <= 11)
                continue;
            const auto* bytes = reinterpret_cast<const std::uint8_t*>(message->data());
            rtc::RtpHeader header;
            // RTCP packet types 200..207 share the byte with marker and payload type.
            if (rtc::classifyPacket(bytes, message->size()) != rtc::PacketKind::Rtp ||
                !rtc::readRtpHeader(bytes, message->size(), header))
                continue;
            arrived(header.sequence, header.ssrc, now);
        }
        ask = missing_.due(now);
        ssrc = mediaSsrc_;
    }
    if (ask.empty() || ssrc == 0)
        return;
    requested_ += ask.size();
    send(rtc::controlMessage(rtc::writeNack(ssrc, ssrc, rtc::packNacks(ask))));
}

void NackRequester::outgoing(rtc::message_vector& messages, const rtc::message_callback&)
{
    const int percent = lossPercent_ >= 0 ? lossPercent_ : testLossPercent();
    if (percent <= 0)
        return;
    std::erase_if(messages, [percent](const rtc::message_ptr& message) {
        return message && message->type == rtc::Message::Binary && static_cast<int>(random32() % 100) < percent;
    });
}

}  // namespace kvn::call
