/*
 * Splits encoded VP8 frames into RTP payloads and writes the stream's size and rates into a header
 * extension. fragment() advances the picture ID once per frame, and all pieces of the frame carry
 * it. LayersWriter asks for the current figures at each outgoing batch and replaces the packets
 * with grown copies.
 */
#include "meetings/media/vp8_packetizer.h"

#include "meetings/media/send_feedback.h"
#include "platform/rtc/rtp_packets.h"

#include <algorithm>

namespace kvn::telemost {

Vp8Packetizer::Vp8Packetizer(std::shared_ptr<rtc::RtpPacketizationConfig> config)
    : rtc::RtpPacketizer(std::move(config)), pictureId_(uint16_t(randomSsrc() % 32768))
{
}

Vp8Packetizer::~Vp8Packetizer() = default;

std::vector<rtc::binary> Vp8Packetizer::fragment(rtc::binary frame)
{
    // Stays within 15 bits: 32767 is followed by 0.
    pictureId_ = uint16_t((pictureId_ + 1) % 32768);
    return vp8Payloads(frame.data(), frame.size(), pictureId_);
}

std::vector<rtc::binary> vp8Payloads(const std::byte* frame, size_t size, uint16_t pictureId)
{
    std::vector<rtc::binary> payloads;
    size_t at = 0;
    // An empty frame still yields one payload, the bare descriptor.
    do {
        const size_t chunk = std::min(kVp8Chunk, size - at);
        // 0x90 marks the frame's first piece, 0x80 the others. The ID takes two bytes: 300 becomes
        // 81 2C.
        rtc::binary payload{std::byte(at == 0 ? 0x90 : 0x80), std::byte(0x80),
                            std::byte(0x80 | (pictureId >> 8 & 0x7F)), std::byte(pictureId & 0xFF)};
        payload.insert(payload.end(), frame + at, frame + at + chunk);
        payloads.push_back(std::move(payload));
        at += chunk;
    } while (at < size);
    return payloads;
}

std::vector<uint8_t> layersPayload(int width, int height, int fps, int kbps)
{
    std::vector<uint8_t> out{0x01, 0x00};
    // Seven bits a byte, lowest first, with the top bit set while more follow: 1500 becomes DC 0B.
    for (uint32_t rate = uint32_t(std::max(kbps, 1));; rate >>= 7) {
        if (rate < 0x80) {
            out.push_back(uint8_t(rate));
            break;
        }
        out.push_back(uint8_t(0x80 | (rate & 0x7F)));
    }
    // Sizes are stored less one, high byte first: 1280 becomes 04 FF.
    out.push_back(uint8_t((width - 1) >> 8));
    out.push_back(uint8_t(width - 1));
    out.push_back(uint8_t((height - 1) >> 8));
    out.push_back(uint8_t(height - 1));
    out.push_back(uint8_t(std::clamp(fps, 1, 255)));
    return out;
}

LayersWriter::LayersWriter(int extensionId, Layers layers) : extensionId_(extensionId), layers_(std::move(layers)) {}

LayersWriter::~LayersWriter() = default;

void LayersWriter::outgoing(rtc::message_vector& messages, const rtc::message_callback&)
{
    int width = 0, height = 0, fps = 0, kbps = 0;
    if (layers_)
        layers_(width, height, fps, kbps);
    if (width < 2 || height < 2)
        return;
    const std::vector<uint8_t> payload = layersPayload(width, height, fps, kbps);
    const rtc::RtpExtensionElement element{
        extensionId_, std::string_view(reinterpret_cast<const char*>(payload.data()), payload.size())};
    for (rtc::message_ptr& message : messages) {
        if (!message || message->type != rtc::Message::Binary || message->size() < 12)
            continue;
        rtc::binary grown = rtc::withRtpExtension(message->data(), message->size(), element);
        // The packet then goes out unchanged, without the extension.
        if (grown.empty())
            continue;
        auto replaced = rtc::make_message(std::move(grown), rtc::Message::Binary, message->stream);
        replaced->dscp = message->dscp;
        replaced->frameInfo = message->frameInfo;
        message = std::move(replaced);
    }
}

}  // namespace kvn::telemost
