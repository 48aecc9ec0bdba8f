/*
 * Sorts incoming datagrams by their leading bytes, decodes RTP headers into views over the packet,
 * and builds or rewrites packets. readRtpHeader does the parsing; readRtp adds the padding rule to
 * it, and withRtpExtension starts from it too. An RtpHeader owns nothing, so its pointers last
 * only as long as the bytes it was read from; rtpRecord and rtpHeader turn those pointers into
 * offsets and back, to lay a header over a copy. Both extension writers pass through putElement
 * and putBlock, which rely on the caller having checked the element and padded the block to whole
 * words.
 */
#include "platform/rtc/rtp_packets.h"

#include "platform/rtc/impl/bytes.h"

namespace kvn::rtc {

using detail::read16;
using detail::read32;

PacketKind classifyPacket(const uint8_t* data, size_t size)
{
    if (size == 0)
        return PacketKind::Unknown;
    const uint8_t first = data[0];
    if (first <= 3)
        return PacketKind::Stun;
    if (first >= 20 && first <= 63)
        return PacketKind::Dtls;
    if (first >= 64 && first <= 79)
        return PacketKind::TurnChannel;
    // The top two bits are 10, version 2, for both RTP and RTCP, so the second byte decides. RTP
    // with the marker set and a payload type of 64 to 95 lands in the RTCP range: 0x80 | 72 is
    // 200.
    if (first >= 128 && first <= 191) {
        if (size < 2)
            return PacketKind::Unknown;
        // RTCP packet types 192..223 (RFC 5761 section 4).
        return data[1] >= 192 && data[1] <= 223 ? PacketKind::Rtcp : PacketKind::Rtp;
    }
    return PacketKind::Unknown;
}

bool readRtpHeader(const uint8_t* data, size_t size, RtpHeader& out)
{
    if (!data || size < 12 || (data[0] >> 6) != 2)
        return false;
    out.marker = (data[1] & 0x80) != 0;
    out.payloadType = data[1] & 0x7f;
    out.sequence = read16(data + 2);
    out.timestamp = read32(data + 4);
    out.ssrc = read32(data + 8);
    // With a first byte of 0x92 there are 2 CSRCs, so this gives 20. An extension of 3 words then
    // adds 4 + 12, for a header of 36 bytes.
    size_t length = 12 + 4 * size_t(data[0] & 0x0f);
    out.extension = nullptr;
    out.extensionLength = 0;
    out.extensionProfile = 0;
    if (data[0] & 0x10) {
        if (size < length + 4)
            return false;
        out.extensionProfile = read16(data + length);
        const size_t words = read16(data + length + 2);
        out.extension = data + length + 4;
        out.extensionLength = 4 * words;
        length += 4 + 4 * words;
    }
    // One check covers both the CSRCs and the extension's elements. The extension fields are
    // already set by now, so `out` must not be used after a false return.
    if (length > size)
        return false;
    out.headerLength = length;
    out.payload = data + length;
    out.payloadLength = size - length;
    return true;
}

bool readRtp(const uint8_t* data, size_t size, RtpHeader& out)
{
    if (!readRtpHeader(data, size, out))
        return false;
    if (data[0] & 0x20) {
        // The one padding rule, the transport's too.
        if (!rtpPaddingFits(data, size, out.headerLength))
            return false;
        // Cannot wrap: the check above ensures that header and padding together fit in `size`. A
        // 20-byte packet with a 12-byte header and a last byte of 8 ends with a payload of 0.
        out.payloadLength -= data[size - 1];
    }
    return true;
}

RtpHeader rtpHeader(const RtpRecord& record, const uint8_t* data)
{
    RtpHeader header;
    header.payloadType = record.payloadType;
    header.marker = record.marker;
    header.sequence = record.sequence;
    header.timestamp = record.timestamp;
    header.ssrc = record.ssrc;
    header.headerLength = record.headerLength;
    header.payload = data + record.headerLength;
    header.payloadLength = record.payloadLength;
    header.extensionProfile = record.extensionProfile;
    // Offset 0 can stand for "no extension" because a real one starts at byte 16 or later, after
    // the fixed header and its own 4-byte prefix.
    header.extension = record.extensionOffset ? data + record.extensionOffset : nullptr;
    header.extensionLength = record.extensionLength;
    return header;
}

RtpRecord rtpRecord(const RtpHeader& header, const uint8_t* data)
{
    RtpRecord record;
    record.payloadType = header.payloadType;
    record.marker = header.marker;
    record.sequence = header.sequence;
    record.timestamp = header.timestamp;
    record.ssrc = header.ssrc;
    record.headerLength = uint32_t(header.headerLength);
    record.payloadLength = uint32_t(header.payloadLength);
    record.extensionProfile = header.extensionProfile;
    record.extensionOffset = header.extension ? uint32_t(header.extension - data) : 0;
    record.extensionLength = uint32_t(header.extensionLength);
    return record;
}

bool readRtp(const Message& message, RtpHeader& out)
{
    const auto* data = reinterpret_cast<const uint8_t*>(message.data());
    // The record is used only while its lengths still fit the message; otherwise the bytes are
    // parsed again. The sum may be less than the message size, since padding is not part of the
    // payload length.
    if (message.rtp.read() && message.rtp.headerLength + message.rtp.payloadLength <= message.size()) {
        out = rtpHeader(message.rtp, data);
        return true;
    }
    return readRtp(data, message.size(), out);
}

bool rtpPaddingFits(const uint8_t* data, size_t size, size_t headerLength)
{
    if (!(data[0] & 0x20))
        return true;
    // Reads the last byte, so `size` must be at least 1; readRtp gets here only with 12 or more.
    const size_t padding = data[size - 1];
    return padding >= 1 && headerLength + padding <= size;
}

std::optional<std::string_view> rtpExtension(const RtpHeader& header, int id)
{
    const uint8_t* p = header.extension;
    const uint8_t* end = p + header.extensionLength;
    // Id 0 marks padding in both forms, so it can never be looked up. A value that is found is a
    // view into the packet, not a copy.
    if (!p || id <= 0)
        return std::nullopt;
    const auto text = [](const uint8_t* at, size_t n) {
        return std::string_view(reinterpret_cast<const char*>(at), n);
    };
    if (header.extensionProfile == 0xBEDE) {  // one-byte elements (RFC 8285 section 4.2)
        while (p < end) {
            if (*p == 0) {  // padding
                ++p;
                continue;
            }
            const int elementId = *p >> 4;
            const size_t length = (*p & 0x0f) + 1u;
            // At least one byte is left here, so the subtraction cannot wrap. A byte of 0x32 means
            // id 3 with 2 + 1 = 3 value bytes. Id 15 ends the search, whatever follows it.
            if (elementId == 15 || length > size_t(end - p) - 1)
                return std::nullopt;
            if (elementId == id)
                return text(p + 1, length);
            p += 1 + length;
        }
        return std::nullopt;
    }
    // The low four bits of the profile may hold anything, so 0x1000 to 0x100F all match.
    if ((header.extensionProfile & 0xfff0) == 0x1000) {  // two-byte elements (section 4.3)
        while (p < end) {
            if (*p == 0) {
                ++p;
                continue;
            }
            if (end - p < 2)
                return std::nullopt;
            const int elementId = p[0];
            const size_t length = p[1];
            // Here the length is stored as it is, so 0 is valid and gives an empty view, which is
            // distinct from nullopt.
            if (length > size_t(end - p) - 2)
                return std::nullopt;
            if (elementId == id)
                return text(p + 2, length);
            p += 2 + length;
        }
    }
    return std::nullopt;
}

namespace {

bool oneByteElement(const RtpExtensionElement& element)
{
    return element.id >= 1 && element.id <= 14 && !element.value.empty() && element.value.size() <= 16;
}

// Where the one-byte elements end, the padding after them left out: a
// value may end in zero bytes, so the elements are walked. nullopt when one
// runs past the block; an id of 15 ends the walk (RFC 8285 section 4.2).
std::optional<size_t> oneByteElementsEnd(const uint8_t* block, size_t size)
{
    // `at` scans while `end` remembers where the last element stopped. For 10 AA 00 00 the element
    // ends at 2, the zeros move only `at`, and the result is 2.
    size_t at = 0, end = 0;
    while (at < size) {
        if (block[at] == 0) {
            ++at;
            continue;
        }
        if (block[at] >> 4 == 15)
            break;
        const size_t length = (block[at] & 0x0f) + 1u;
        if (length > size - at - 1)
            return std::nullopt;
        at += 1 + length;
        end = at;
    }
    return end;
}

void putElement(binary& out, const RtpExtensionElement& element)
{
    // The length is stored less one in four bits: id 3 with 3 bytes gives 0x32. The element must
    // have passed oneByteElement, as an empty value has no encoding.
    out.push_back(std::byte(element.id << 4 | int(element.value.size() - 1)));
    for (const char c : element.value)
        out.push_back(std::byte(c));
}

void putBlock(binary& out, const binary& elements)
{
    // The count is in 32-bit words without the 4-byte prefix, so `elements` must already be padded
    // to a multiple of 4.
    const size_t words = elements.size() / 4;
    out.push_back(std::byte{0xBE});
    out.push_back(std::byte{0xDE});
    out.push_back(std::byte(words >> 8));
    out.push_back(std::byte(words));
    out.insert(out.end(), elements.begin(), elements.end());
}

}  // namespace

binary writeRtp(const RtpHeader& header, const std::vector<RtpExtensionElement>& elements, const std::byte* payload,
                size_t size)
{
    binary extensions;
    for (const RtpExtensionElement& element : elements)
        if (oneByteElement(element))
            putElement(extensions, element);
    while (extensions.size() % 4)
        extensions.push_back(std::byte{0});

    binary packet(12);
    // Reserving comes before `p` is taken, because a reallocation would leave that pointer
    // dangling.
    packet.reserve(12 + (extensions.empty() ? 0 : 4 + extensions.size()) + size);
    auto* p = reinterpret_cast<uint8_t*>(packet.data());
    // Version 2 with no padding and no CSRCs; the extension bit is set only if at least one
    // element was accepted.
    p[0] = uint8_t(0x80 | (extensions.empty() ? 0 : 0x10));
    p[1] = uint8_t((header.marker ? 0x80 : 0) | (header.payloadType & 0x7f));
    detail::write16(p + 2, header.sequence);
    detail::write32(p + 4, header.timestamp);
    detail::write32(p + 8, header.ssrc);
    if (!extensions.empty())
        putBlock(packet, extensions);
    packet.insert(packet.end(), payload, payload + size);
    return packet;
}

binary withRtpExtension(const std::byte* packet, size_t size, const RtpExtensionElement& element)
{
    const auto* data = reinterpret_cast<const uint8_t*>(packet);
    RtpHeader header;
    if (!oneByteElement(element) || !readRtpHeader(data, size, header))
        return {};
    if ((data[0] & 0x10) && header.extensionProfile != 0xBEDE)
        return {};  // a two-byte form is left alone
    binary elements;
    if (data[0] & 0x10) {
        const std::optional<size_t> used = oneByteElementsEnd(header.extension, header.extensionLength);
        if (!used)
            return {};
        // The old padding is cut off so the new element follows the last one directly, then the
        // whole is padded again. A 2-byte element with 2 bytes of padding can thus take another
        // 2-byte element without the packet growing.
        elements.assign(packet + (header.headerLength - header.extensionLength),
                        packet + (header.headerLength - header.extensionLength) + *used);
    }
    putElement(elements, element);
    while (elements.size() % 4)
        elements.push_back(std::byte{0});
    const size_t fixed = 12 + 4 * size_t(data[0] & 0x0f);
    // The fixed header and CSRCs are copied with the padding bit as it was; that stays right
    // because the tail copied below includes the padding bytes.
    binary out(packet, packet + fixed);
    out[0] |= std::byte{0x10};
    putBlock(out, elements);
    out.insert(out.end(), packet + header.headerLength, packet + size);
    return out;
}

// Overwrites bytes 8 to 11 in place, so the caller must hold a full 12-byte header.
void writeRtpSsrc(uint8_t* data, uint32_t ssrc) { detail::write32(data + 8, ssrc); }

bool rtxOriginal(const RtpHeader& rtx, const uint8_t* packet, int associatedType, std::vector<uint8_t>& out)
{
    if (rtx.payloadLength <= 1)
        return false;
    // `rtx` must have been read from `packet`, with padding already taken off its payload length.
    // The SSRC stays that of the RTX stream; writeRtpSsrc can replace it.
    out.assign(packet, packet + rtx.headerLength);
    out.insert(out.end(), rtx.payload + 2, rtx.payload + rtx.payloadLength);
    out[0] &= 0xDF;  // the padding went with the payload's end
    out[1] = uint8_t((out[1] & 0x80) | (associatedType & 0x7F));
    out[2] = rtx.payload[0];
    out[3] = rtx.payload[1];
    return true;
}

}  // namespace kvn::rtc
