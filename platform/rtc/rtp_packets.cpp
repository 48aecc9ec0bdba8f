#include "platform/rtc/rtp_packets.h"

namespace kvn::rtc::detail {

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
    if (size < 12 || (data[0] >> 6) != 2)
        return false;
    out.marker = (data[1] & 0x80) != 0;
    out.payloadType = data[1] & 0x7f;
    out.sequence = read16(data + 2);
    out.timestamp = read32(data + 4);
    out.ssrc = read32(data + 8);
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
    if (length > size)
        return false;
    out.headerLength = length;
    return true;
}

bool rtpPaddingFits(const uint8_t* data, size_t size, size_t headerLength)
{
    if (!(data[0] & 0x20))
        return true;
    const size_t padding = data[size - 1];
    return padding >= 1 && headerLength + padding <= size;
}

std::optional<std::string_view> rtpExtension(const RtpHeader& header, int id)
{
    const uint8_t* p = header.extension;
    const uint8_t* end = p + header.extensionLength;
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
            if (elementId == 15 || p + 1 + length > end)
                return std::nullopt;
            if (elementId == id)
                return text(p + 1, length);
            p += 1 + length;
        }
        return std::nullopt;
    }
    if ((header.extensionProfile & 0xfff0) == 0x1000) {  // two-byte elements (section 4.3)
        while (p < end) {
            if (*p == 0) {
                ++p;
                continue;
            }
            if (p + 2 > end)
                return std::nullopt;
            const int elementId = p[0];
            const size_t length = p[1];
            if (p + 2 + length > end)
                return std::nullopt;
            if (elementId == id)
                return text(p + 2, length);
            p += 2 + length;
        }
    }
    return std::nullopt;
}

void writeRtpSsrc(uint8_t* data, uint32_t ssrc)
{
    data[8] = static_cast<uint8_t>(ssrc >> 24);
    data[9] = static_cast<uint8_t>(ssrc >> 16);
    data[10] = static_cast<uint8_t>(ssrc >> 8);
    data[11] = static_cast<uint8_t>(ssrc);
}

bool validRtcpCompound(const uint8_t* data, size_t size)
{
    if (size < 4)
        return false;
    size_t at = 0;
    while (at < size) {
        if (size - at < 4 || (data[at] >> 6) != 2)
            return false;
        const size_t length = 4 * (size_t(read16(data + at + 2)) + 1);
        if (length > size - at)
            return false;
        at += length;
    }
    return true;
}

void rtcpSsrcs(const uint8_t* data, size_t size, std::vector<uint32_t>& out)
{
    size_t at = 0;
    while (size - at >= 8) {
        const uint8_t* p = data + at;
        const size_t length = 4 * (size_t(read16(p + 2)) + 1);
        if (length > size - at)
            return;
        const int count = p[0] & 0x1f;
        const uint8_t type = p[1];
        out.push_back(read32(p + 4));  // the sender (or the first SDES/BYE source)
        size_t blocks = 0;
        if (type == 200)  // SR: 20 bytes of sender info first
            blocks = 28;
        else if (type == 201)  // RR
            blocks = 8;
        if (blocks) {
            for (int i = 0; i < count && blocks + 24 * size_t(i) + 4 <= length; ++i)
                out.push_back(read32(p + blocks + 24 * size_t(i)));
        } else if ((type == 205 || type == 206) && length >= 12) {  // feedback: media source
            out.push_back(read32(p + 8));
        } else if (type == 203) {  // BYE: further sources
            for (int i = 1; i < count && 4 + 4 * size_t(i) + 4 <= length; ++i)
                out.push_back(read32(p + 4 + 4 * size_t(i)));
        }
        at += length;
    }
}

}  // namespace kvn::rtc::detail
