/*
 * Reads a packet's RTP header through readRtp, giving nullopt when it is refused.
 */
#include "meetings/call/rtp_header.h"

namespace kvn::call {

std::optional<RtpHeader> parseRtpHeader(const std::uint8_t* data, std::size_t size)
{
    RtpHeader header;
    if (!rtc::readRtp(data, size, header))
        return std::nullopt;
    return header;
}

}  // namespace kvn::call
