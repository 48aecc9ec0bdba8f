#pragma once
// Reading the RTP and RTCP that arrive on the wire, before anything trusts
// them: RFC 7983's demultiplexing by first byte, the RTP fixed header with
// its CSRCs and header extension (RFC 3550, RFC 8285), RTCP compound
// packets (RFC 3550 section 6). Every length is checked against the packet.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace kvn::rtc::detail {

enum class PacketKind { Stun, Dtls, Rtp, Rtcp, TurnChannel, Unknown };

// RFC 7983 (with RFC 5761 for RTP against RTCP).
PacketKind classifyPacket(const uint8_t* data, size_t size);

struct RtpHeader {
    uint8_t payloadType = 0;
    bool marker = false;
    uint16_t sequence = 0;
    uint32_t timestamp = 0;
    uint32_t ssrc = 0;
    size_t headerLength = 0;  // fixed header, CSRCs and extension
    uint16_t extensionProfile = 0;
    const uint8_t* extension = nullptr;  // the extension's elements
    size_t extensionLength = 0;
};

// The header as far as its lengths hold inside `size` bytes; false for a
// packet that is not RTP version 2 or whose header runs past its end.
bool readRtpHeader(const uint8_t* data, size_t size, RtpHeader& out);
// Padding (bit 0x20) that fits between header and end; true without padding.
bool rtpPaddingFits(const uint8_t* data, size_t size, size_t headerLength);
// The value of header extension `id` (one-byte or two-byte form), if present.
std::optional<std::string_view> rtpExtension(const RtpHeader& header, int id);
void writeRtpSsrc(uint8_t* data, uint32_t ssrc);

// A compound RTCP packet whose every packet is version 2 and fits exactly.
bool validRtcpCompound(const uint8_t* data, size_t size);
// Every SSRC an RTCP compound names (senders, report blocks, feedback
// targets, SDES and BYE sources), in order, repeats included.
void rtcpSsrcs(const uint8_t* data, size_t size, std::vector<uint32_t>& out);

inline uint16_t read16(const uint8_t* p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }
inline uint32_t read32(const uint8_t* p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

}  // namespace kvn::rtc::detail
