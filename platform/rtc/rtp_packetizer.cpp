#include "platform/rtc/rtp_packetizer.h"

#include "platform/rtc/random.h"
#include "platform/rtc/rtp_packets.h"

#include <cstring>

namespace kvn::rtc {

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
    std::vector<RtpExtensionElement> elements;
    if (config.mid)
        elements.push_back({config.midId, *config.mid});
    if (config.rid)
        elements.push_back({config.ridId, *config.rid});
    const char orientation = char(config.videoOrientation);
    if (mark && config.videoOrientationId > 0)
        elements.push_back({config.videoOrientationId, std::string_view(&orientation, 1)});
    RtpHeader header;
    header.payloadType = config.payloadType;
    header.marker = mark;
    header.sequence = config.sequenceNumber;
    header.timestamp = config.timestamp;
    header.ssrc = config.ssrc;
    binary packet = writeRtp(header, elements, payload.data(), payload.size());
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
