#pragma once
// RTP as it arrives and leaves, read before anything trusts it: RFC 7983's
// sorting by first byte, the fixed header (RFC 3550) with its CSRCs,
// header extension (RFC 8285, one- and two-byte elements) and padding, and
// retransmissions (RFC 4588). Every length is checked against the packet;
// the readers never throw. The one reader and writer of RTP headers: the
// calls and meetings read their packets with it.
#include "platform/rtc/message.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace kvn::rtc {

enum class PacketKind { Stun, Dtls, Rtp, Rtcp, TurnChannel, Unknown };

// RFC 7983 (with RFC 5761 for RTP against RTCP).
PacketKind classifyPacket(const uint8_t* data, size_t size);

struct RtpHeader {
    uint8_t payloadType = 0;  // 7 bits
    bool marker = false;
    uint16_t sequence = 0;
    uint32_t timestamp = 0;
    uint32_t ssrc = 0;
    const uint8_t* payload = nullptr;  // inside the packet
    size_t payloadLength = 0;          // padding excluded (readRtp) or included (readRtpHeader)
    size_t headerLength = 0;           // fixed header, CSRCs and extension
    uint16_t extensionProfile = 0;
    const uint8_t* extension = nullptr;  // the extension's elements
    size_t extensionLength = 0;
};

// The header as far as its lengths hold inside `size` bytes: false for a
// packet that is not RTP version 2 or whose CSRCs or extension run past its
// end. The payload is all that follows the header, padding included.
bool readRtpHeader(const uint8_t* data, size_t size, RtpHeader& out);
// The whole packet: the header as above and, with the padding bit, the
// count in the last byte taken off the end (rtpPaddingFits: a count of 0,
// which counts not even itself, or one that reaches into the header,
// refuses it). The payload lies between.
bool readRtp(const uint8_t* data, size_t size, RtpHeader& out);
// The header a record holds, over `data` (the bytes it was read from, or a
// copy of them); and the record of a header read from `data`.
RtpHeader rtpHeader(const RtpRecord& record, const uint8_t* data);
RtpRecord rtpRecord(const RtpHeader& header, const uint8_t* data);
// A message's header as readRtp reads it: its record when the transport
// read it, else read now.
bool readRtp(const Message& message, RtpHeader& out);
// Padding (bit 0x20) of at least one byte that fits between header and
// end; true without padding.
bool rtpPaddingFits(const uint8_t* data, size_t size, size_t headerLength);
// The value of header extension `id` (one-byte or two-byte form), if present.
std::optional<std::string_view> rtpExtension(const RtpHeader& header, int id);

// One header extension element to write.
struct RtpExtensionElement {
    int id = 0;
    std::string_view value;
};
// A packet of `header`'s payload type, marker, sequence number, timestamp
// and SSRC, with the elements in the one-byte form (RFC 8285 section 4.2:
// ids 1 to 14, 1 to 16 bytes; others are left out) and the payload.
binary writeRtp(const RtpHeader& header, const std::vector<RtpExtensionElement>& elements, const std::byte* payload,
                size_t size);
// `packet` with one more one-byte element after those it carries, its
// payload and padding as they were; empty when it cannot take one (not
// RTP, a two-byte form, an id or a value the form cannot hold).
binary withRtpExtension(const std::byte* packet, size_t size, const RtpExtensionElement& element);
void writeRtpSsrc(uint8_t* data, uint32_t ssrc);

// The packet an RTX packet (RFC 4588) carries: its header as received with
// the padding bit cleared, the payload type `associatedType` (the marker
// kept) and the original sequence number from the payload's first two
// bytes, then the rest of the payload. False when the payload holds no
// original sequence number.
bool rtxOriginal(const RtpHeader& rtx, const uint8_t* packet, int associatedType, std::vector<uint8_t>& out);

}  // namespace kvn::rtc
