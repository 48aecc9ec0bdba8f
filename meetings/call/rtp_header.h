#pragma once
// The RTP header (RFC 3550) of a received packet, read by the WebRTC
// layer's one reader: CSRCs, the extension and the padding must all lie
// inside the packet, or it is refused. The SSRC plays no part in what the
// call accepts.
#include "platform/rtc/rtp_packets.h"

#include <cstddef>
#include <cstdint>
#include <optional>

namespace kvn::call {

using RtpHeader = rtc::RtpHeader;

std::optional<RtpHeader> parseRtpHeader(const std::uint8_t* data, std::size_t size);
inline std::optional<RtpHeader> parseRtpHeader(const std::byte* data, std::size_t size)
{
    return parseRtpHeader(reinterpret_cast<const std::uint8_t*>(data), size);
}

}  // namespace kvn::call
