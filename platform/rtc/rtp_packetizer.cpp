#include "platform/rtc/rtp_packetizer.h"

#include <cstring>
#include <mutex>
#include <random>

namespace kvn::rtc {
namespace {

uint32_t random32()
{
    static std::mutex mutex;
    static std::mt19937 random{std::random_device{}()};
    std::lock_guard lock(mutex);
    return random();
}

void put(binary& out, const void* data, size_t size)
{
    const auto* bytes = static_cast<const std::byte*>(data);
    out.insert(out.end(), bytes, bytes + size);
}

void putElement(binary& out, uint8_t id, const std::string& value)
{
    // The one-byte form carries ids 1 to 14 and 1 to 16 bytes.
    if (id == 0 || id > 14 || value.empty() || value.size() > 16)
        return;
    out.push_back(std::byte(id << 4 | (value.size() - 1)));
    put(out, value.data(), value.size());
}

}  // namespace

RtpPacketizationConfig::RtpPacketizationConfig(SSRC ssrc, std::string cname, uint8_t payloadType, uint32_t clockRate,
                                               uint8_t videoOrientationId)
    : ssrc(ssrc), cname(std::move(cname)), payloadType(payloadType), clockRate(clockRate),
      sequenceNumber(static_cast<uint16_t>(random32())), timestamp(random32()), startTimestamp(timestamp),
      videoOrientationId(videoOrientationId)
{
}

double RtpPacketizationConfig::timestampToSeconds(uint32_t rtpTimestamp) const
{
    return clockRate ? double(rtpTimestamp) / clockRate : 0.0;
}

uint32_t RtpPacketizationConfig::secondsToTimestamp(double seconds) const
{
    return static_cast<uint32_t>(static_cast<int64_t>(seconds * clockRate));
}

RtpPacketizer::RtpPacketizer(std::shared_ptr<RtpPacketizationConfig> config) : rtpConfig(std::move(config)) {}

RtpPacketizer::~RtpPacketizer() = default;

std::vector<binary> RtpPacketizer::fragment(binary data) { return {std::move(data)}; }

message_ptr RtpPacketizer::packetize(const binary& payload, bool mark)
{
    RtpPacketizationConfig& config = *rtpConfig;
    binary extensions;
    if (config.mid)
        putElement(extensions, config.midId, *config.mid);
    if (config.rid)
        putElement(extensions, config.ridId, *config.rid);
    if (mark && config.videoOrientationId > 0 && config.videoOrientationId <= 14) {
        extensions.push_back(std::byte(config.videoOrientationId << 4));  // one byte
        extensions.push_back(std::byte(config.videoOrientation));
    }
    while (extensions.size() % 4)
        extensions.push_back(std::byte{0});

    binary packet;
    packet.reserve(12 + (extensions.empty() ? 0 : 4 + extensions.size()) + payload.size());
    const uint8_t header[12] = {
        uint8_t(0x80 | (extensions.empty() ? 0 : 0x10)),
        uint8_t((mark ? 0x80 : 0) | (config.payloadType & 0x7f)),
        uint8_t(config.sequenceNumber >> 8),
        uint8_t(config.sequenceNumber),
        uint8_t(config.timestamp >> 24),
        uint8_t(config.timestamp >> 16),
        uint8_t(config.timestamp >> 8),
        uint8_t(config.timestamp),
        uint8_t(config.ssrc >> 24),
        uint8_t(config.ssrc >> 16),
        uint8_t(config.ssrc >> 8),
        uint8_t(config.ssrc),
    };
    put(packet, header, sizeof header);
    if (!extensions.empty()) {
        const uint8_t block[4] = {0xBE, 0xDE, uint8_t(extensions.size() / 4 >> 8), uint8_t(extensions.size() / 4)};
        put(packet, block, sizeof block);
        packet.insert(packet.end(), extensions.begin(), extensions.end());
    }
    packet.insert(packet.end(), payload.begin(), payload.end());
    ++config.sequenceNumber;
    return make_message(std::move(packet));
}

void RtpPacketizer::outgoing(message_vector& messages, const message_callback&)
{
    message_vector result;
    result.reserve(messages.size());
    for (message_ptr& message : messages) {
        if (!message || message->type != Message::Binary) {
            result.push_back(std::move(message));
            continue;
        }
        if (const auto& info = message->frameInfo) {
            if (info->payloadType && info->payloadType != rtpConfig->payloadType) {
                result.push_back(std::move(message));
                continue;
            }
            rtpConfig->timestamp = info->timestamp;
        }
        std::vector<binary> payloads = fragment(std::move(static_cast<binary&>(*message)));
        for (size_t i = 0; i < payloads.size(); ++i) {
            const bool last = i + 1 == payloads.size();
            const bool mark = markFrameEnds_ ? last : !marked_;
            marked_ = true;
            result.push_back(packetize(payloads[i], mark));
        }
    }
    messages.swap(result);
}

}  // namespace kvn::rtc
