#pragma once
// Two handlers of the video sender's outgoing chain. The VP8 packetizer
// cuts an encoded frame into RTP payloads (RFC 7741: a 15-bit picture ID on
// every payload, S on the first) of at most 1150 bytes. LayersWriter adds
// WebRTC's video layers allocation header extension (one stream, one
// spatial and one temporal layer: bit rate, size, frame rate) to every
// outgoing RTP packet, for a forwarding unit that negotiated it.
#include "platform/rtc/media_handler.h"
#include "platform/rtc/rtp_packetizer.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace kvn::telemost {

constexpr size_t kVp8Chunk = 1150;

class Vp8Packetizer : public rtc::RtpPacketizer {
public:
    // The picture ID starts at a random value.
    explicit Vp8Packetizer(std::shared_ptr<rtc::RtpPacketizationConfig> config);
    ~Vp8Packetizer() override;

protected:
    // One encoded frame: the next picture ID (wrapping at 32,768), payloads
    // of at most 1150 bytes; the base class numbers, stamps and marks them.
    std::vector<rtc::binary> fragment(rtc::binary frame) override;

private:
    uint16_t pictureId_;
};

// The payloads of one frame (an empty frame gives one empty chunk).
std::vector<rtc::binary> vp8Payloads(const std::byte* frame, size_t size, uint16_t pictureId);

// The extension's payload for width x height at fps and kbps.
std::vector<uint8_t> layersPayload(int width, int height, int fps, int kbps);

class LayersWriter : public rtc::MediaHandler {
public:
    // Fills width, height, frame rate and kbit/s (the sender's own).
    using Layers = std::function<void(int& width, int& height, int& fps, int& kbps)>;

    LayersWriter(int extensionId, Layers layers);
    ~LayersWriter() override;

    // Sending thread: every RTP packet of the batch gains the element.
    void outgoing(rtc::message_vector& messages, const rtc::message_callback& send) override;

private:
    const int extensionId_;
    const Layers layers_;
};

}  // namespace kvn::telemost
