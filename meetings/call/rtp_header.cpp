#include "meetings/call/rtp_header.h"

namespace kvn::call {

std::optional<RtpHeader> parseRtpHeader(const std::uint8_t* data, std::size_t size)
{
    if (size < 12 || (data[0] & 0xC0) != 0x80)
        return std::nullopt;
    RtpHeader header;
    header.marker = (data[1] & 0x80) != 0;
    header.payloadType = data[1] & 0x7F;
    header.sequence = static_cast<std::uint16_t>(data[2] << 8 | data[3]);
    header.timestamp = std::uint32_t(data[4]) << 24 | std::uint32_t(data[5]) << 16 | std::uint32_t(data[6]) << 8 |
                       std::uint32_t(data[7]);
    std::size_t headerSize = 12 + 4 * std::size_t(data[0] & 0x0F);
    if (data[0] & 0x10) {
        if (size < headerSize + 4)
            return std::nullopt;
        const std::size_t words = std::size_t(data[headerSize + 2]) << 8 | data[headerSize + 3];
        headerSize += 4 + 4 * words;
    }
    std::size_t end = size;
    if (data[0] & 0x20) {
        const std::size_t padding = data[size - 1];
        if (padding > size)
            return std::nullopt;
        end -= padding;
    }
    if (headerSize > end)
        return std::nullopt;
    header.payload = data + headerSize;
    header.payloadSize = end - headerSize;
    return header;
}

}  // namespace kvn::call
