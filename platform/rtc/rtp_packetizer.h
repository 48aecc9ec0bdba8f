#pragma once
// Outgoing media: a track's first handler turns each encoded frame given to
// Track::sendFrame into RTP packets (RFC 3550): numbered, stamped with the
// frame's timestamp, the marker on the frame's last packet, and the header
// extensions the configuration names (RFC 8285 one-byte form).
#include "platform/rtc/media_handler.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kvn::rtc {

using SSRC = uint32_t;

// The stream a packetizer writes, shared with the handlers that report on
// it (RtcpSrReporter). Sequence number and timestamp start at random values.
class RtpPacketizationConfig {
public:
    RtpPacketizationConfig(SSRC ssrc, std::string cname, uint8_t payloadType, uint32_t clockRate,
                           uint8_t videoOrientationId = 0);

    SSRC ssrc;
    std::string cname;
    uint8_t payloadType;
    uint32_t clockRate;
    uint16_t sequenceNumber;  // the next packet's
    uint32_t timestamp;       // the current frame's
    uint32_t startTimestamp;  // the first frame's

    // Header extensions; an id of 0 leaves it out. MID and RID (RFC 8843,
    // RFC 8852) go on every packet, the video orientation (3GPP CVO) on a
    // frame's last.
    uint8_t videoOrientationId = 0;
    uint8_t videoOrientation = 0;
    uint8_t midId = 0;
    std::optional<std::string> mid;
    uint8_t ridId = 0;
    std::optional<std::string> rid;

    double timestampToSeconds(uint32_t rtpTimestamp) const;
    uint32_t secondsToTimestamp(double seconds) const;
};

class RtpPacketizer : public MediaHandler {
public:
    explicit RtpPacketizer(std::shared_ptr<RtpPacketizationConfig> rtpConfig);
    ~RtpPacketizer() override;

    const std::shared_ptr<RtpPacketizationConfig> rtpConfig;

    // Binary messages are frames: each becomes its packets (a frame with
    // another payload type in its FrameInfo is left for another
    // packetizer); Control messages pass.
    void outgoing(message_vector& messages, const message_callback& send) override;

protected:
    // One encoded frame into its packets' payloads; by default one.
    virtual std::vector<binary> fragment(binary data);
    // One RTP packet of the current frame; the sequence number advances.
    message_ptr packetize(const binary& payload, bool mark);

    // Whether the marker ends each frame (video) or begins the stream (audio).
    bool markFrameEnds_ = true;

private:
    bool marked_ = false;
};

}  // namespace kvn::rtc
