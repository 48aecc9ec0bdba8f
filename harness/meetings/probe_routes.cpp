/*
 * Picks the stream for one datagram without changing the table; the caller adds the stream when
 * `opens` is set.
 */
#include "harness/meetings/probe_routes.h"

namespace kvn::telemost {

std::optional<ProbeRoute> routeProbeDatagram(const uint8_t* data, size_t length, const sockaddr_in& from,
                                             const PayloadMap& payloads, const ProbeStreams& streams,
                                             size_t maxStreams)
{
    RtpInfo info;
    if (rtc::classifyPacket(data, length) != rtc::PacketKind::Rtp || !parseRtp(data, length, info))
        return std::nullopt;
    // Checked first, so a known stream goes on whatever its payload type and even when the table
    // is full.
    if (streams.count(info.ssrc))
        return ProbeRoute{info.ssrc, false};
    if (payloads.rtx.count(info.payloadType)) {
        // A retransmission stream: to the stream of the same sender.
        std::optional<ProbeRoute> same;
        // The last match wins: with SSRCs 10 and 20 from one sender, 20 is taken.
        for (const auto& [ssrc, stream] : streams)
            if (stream.from.sin_port == from.sin_port && stream.from.sin_addr.s_addr == from.sin_addr.s_addr)
                same = ProbeRoute{ssrc, false};
        if (same)
            return same;
    }
    if (payloads.codecs.count(info.payloadType) && streams.size() < maxStreams)
        return ProbeRoute{info.ssrc, true};
    return std::nullopt;
}

}  // namespace kvn::telemost
