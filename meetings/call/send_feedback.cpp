#include "meetings/call/send_feedback.h"

#include <chrono>

namespace kvn::call {

namespace {

std::uint32_t read32(const std::uint8_t* p)
{
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

constexpr int kSenderReport = 200;
constexpr int kReceiverReport = 201;
constexpr int kPayloadFeedback = 206;
constexpr int kRembFormat = 15;
constexpr std::size_t kBlockSize = 24;

}  // namespace

void SendFeedback::read(const std::uint8_t* data, std::size_t size, std::int64_t nowUs)
{
    if (size < 8)
        return;
    std::size_t at = 0;
    while (size - at >= 8) {
        const std::uint8_t* packet = data + at;
        const int count = packet[0] & 0x1F;
        const int type = packet[1];
        const std::size_t length = (std::size_t(packet[2] << 8 | packet[3]) + 1) * 4;
        if (length > size - at)
            return;
        if (type == kSenderReport || type == kReceiverReport) {
            const std::size_t first = type == kSenderReport ? 28 : 8;
            for (int i = 0; i < count; ++i) {
                const std::size_t block = first + std::size_t(i) * kBlockSize;
                if (block + kBlockSize > length)
                    break;
                if (read32(packet + block) == ssrc_) {
                    fractionLost_ = packet[block + 4];
                    reportTimeUs_ = nowUs;
                }
            }
        } else if (type == kPayloadFeedback && count == kRembFormat && length >= 20 && packet[12] == 'R' &&
                   packet[13] == 'E' && packet[14] == 'M' && packet[15] == 'B') {
            const int exponent = packet[17] >> 2;
            const std::uint64_t mantissa = std::uint64_t(packet[17] & 0x03) << 16 | std::uint64_t(packet[18]) << 8 | packet[19];
            rembBps_ = mantissa << exponent;
        }
        at += length;
    }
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
