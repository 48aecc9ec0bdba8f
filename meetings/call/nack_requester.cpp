#include "meetings/call/nack_requester.h"

#include "meetings/call/call_net.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>

namespace kvn::call {

namespace {

constexpr std::int64_t kGiveUpUs = 400000;
constexpr std::int64_t kResendUs = 60000;
constexpr int kMaxSends = 3;
constexpr int kMaxRepairableJump = 150;

std::int64_t steadyUs()
{
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

bool isRtp(const rtc::Message& message)
{
    if (message.type != rtc::Message::Binary || message.size() <= 11)
        return false;
    const auto first = static_cast<std::uint8_t>(message[0]);
    const auto second = static_cast<std::uint8_t>(message[1]);
    // RTCP packet types 200..207 share the byte with marker and payload type.
    return (first & 0xC0) == 0x80 && !(second >= 200 && second <= 207);
}

void put32(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<std::uint8_t>(value >> shift));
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

std::vector<std::uint8_t> nackPacket(std::vector<std::uint16_t> lost, std::uint16_t highest, std::uint32_t mediaSsrc)
{
    if (lost.empty())
        return {};
    // Oldest first: by how far each lies behind the highest, across the wrap.
    std::sort(lost.begin(), lost.end(), [highest](std::uint16_t a, std::uint16_t b) {
        return static_cast<std::int16_t>(a - highest) < static_cast<std::int16_t>(b - highest);
    });
    std::vector<std::pair<std::uint16_t, std::uint16_t>> entries;  // PID, BLP
    for (const std::uint16_t number : lost) {
        const std::uint16_t distance = entries.empty() ? 0 : static_cast<std::uint16_t>(number - entries.back().first);
        if (entries.empty() || distance > 16)
            entries.push_back({number, 0});
        else if (distance > 0)
            entries.back().second |= static_cast<std::uint16_t>(1u << (distance - 1));
    }
    std::vector<std::uint8_t> out;
    out.push_back(0x80 | 1);  // version 2, FMT 1
    out.push_back(205);
    const std::size_t words = entries.size() + 2;
    out.push_back(static_cast<std::uint8_t>(words >> 8));
    out.push_back(static_cast<std::uint8_t>(words));
    put32(out, mediaSsrc);
    put32(out, mediaSsrc);
    for (const auto& [pid, blp] : entries) {
        put32(out, std::uint32_t(pid) << 16 | blp);
    }
    return out;
}

std::vector<std::uint16_t> NackRequester::observe(std::uint16_t sequence, std::uint32_t ssrc, std::int64_t nowUs)
{
    std::lock_guard lock(mutex_);
    mediaSsrc_ = ssrc;
    if (!started_) {
        started_ = true;
        highest_ = sequence;
    } else {
        const int d = static_cast<std::int16_t>(sequence - highest_);
        if (d < 1) {
            missing_.erase(sequence);
        } else if (d <= kMaxRepairableJump) {
            for (std::uint16_t n = static_cast<std::uint16_t>(highest_ + 1); n != sequence; ++n)
                missing_[n] = Missing{nowUs, 0, 0};
            highest_ = sequence;
        } else {
            missing_.clear();
            highest_ = sequence;
        }
    }
    std::vector<std::uint16_t> ask;
    for (auto it = missing_.begin(); it != missing_.end();) {
        Missing& entry = it->second;
        if (nowUs - entry.firstSeenUs > kGiveUpUs || entry.sends >= kMaxSends) {
            it = missing_.erase(it);
            continue;
        }
        if (entry.sends == 0 || nowUs - entry.lastSentUs >= kResendUs) {
            ask.push_back(it->first);
            entry.lastSentUs = nowUs;
            ++entry.sends;
        }
        ++it;
    }
    return ask;
}

void NackRequester::incoming(rtc::message_vector& messages, const rtc::message_callback& send)
{
    const std::int64_t now = steadyUs();
    std::vector<std::uint16_t> ask;
    std::uint16_t highest = 0;
    std::uint32_t ssrc = 0;
    for (const rtc::message_ptr& message : messages) {
        if (!message || !isRtp(*message))
            continue;
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(message->data());
        ssrc = std::uint32_t(bytes[8]) << 24 | std::uint32_t(bytes[9]) << 16 | std::uint32_t(bytes[10]) << 8 | bytes[11];
        const std::uint16_t sequence = static_cast<std::uint16_t>(bytes[2] << 8 | bytes[3]);
        for (const std::uint16_t n : observe(sequence, ssrc, now))
            if (std::find(ask.begin(), ask.end(), n) == ask.end())
                ask.push_back(n);
        std::lock_guard lock(mutex_);
        highest = highest_;
    }
    if (ask.empty() || ssrc == 0)
        return;
    const std::vector<std::uint8_t> packet = nackPacket(ask, highest, ssrc);
    requested_ += ask.size();
    send(rtc::make_message(reinterpret_cast<const std::byte*>(packet.data()), packet.size(), rtc::Message::Control));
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
