#pragma once
// The fixed RTP header (RFC 3550) of a received packet, checked against
// its own length: CSRCs, the extension and the padding must all lie inside
// the packet, or it is refused. The SSRC plays no part.
#include <cstddef>
#include <cstdint>
#include <optional>

namespace kvn::call {

struct RtpHeader {
    bool marker = false;
    int payloadType = 0;
    std::uint16_t sequence = 0;
    std::uint32_t timestamp = 0;
    const std::uint8_t* payload = nullptr;
    std::size_t payloadSize = 0;
};

std::optional<RtpHeader> parseRtpHeader(const std::uint8_t* data, std::size_t size);
inline std::optional<RtpHeader> parseRtpHeader(const std::byte* data, std::size_t size)
{
    return parseRtpHeader(reinterpret_cast<const std::uint8_t*>(data), size);
}

}  // namespace kvn::call
