// Datagrams any local sender puts on the test hook's listener port (runs
// of packets as rtp_runs.h reads them, each record's step naming one of
// four senders), sorted into the listener's streams as it sorts them.
// Nothing may crash; no more than 16 streams start; only RTP goes to a
// stream, a known SSRC always to its own, a new one only for a payload
// type of the map, a retransmission of an unknown SSRC only to a stream
// of the same sender.
#include "fuzz_check.h"
#include "harness/meetings/probe_routes.h"
#include "rtp_runs.h"

#include <arpa/inet.h>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace kvn::telemost;
    using kvn::fuzz::check;
    constexpr std::size_t kMostStreams = 16;
    PayloadMap payloads;
    payloads.codecs = {{96, "vp8"}, {98, "vp9"}, {102, "h264"}};
    payloads.rtx = {{97, 96}, {99, 98}, {103, 102}};
    ProbeStreams streams;
    kvn::fuzz::forEachPacket(data, size, [&](const std::uint8_t* packet, std::size_t length, int step) {
        sockaddr_in from{};
        from.sin_family = AF_INET;
        from.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        from.sin_port = htons(std::uint16_t(40000 + step % 4));
        const std::optional<ProbeRoute> route = routeProbeDatagram(packet, length, from, payloads, streams, kMostStreams);
        RtpInfo info;
        const bool rtp = kvn::rtc::classifyPacket(packet, length) == kvn::rtc::PacketKind::Rtp &&
                         parseRtp(packet, length, info);
        if (!route) {
            check(!rtp || (!streams.count(info.ssrc) && (!payloads.codecs.count(info.payloadType) ||
                                                         streams.size() == kMostStreams)));
            return;
        }
        check(rtp);
        if (streams.count(info.ssrc)) {
            check(route->ssrc == info.ssrc && !route->opens);
        } else if (route->opens) {
            check(route->ssrc == info.ssrc && payloads.codecs.count(info.payloadType) && streams.size() < kMostStreams);
            streams[info.ssrc] = ProbeStream{info.ssrc, nullptr, from};
        } else {
            check(payloads.rtx.count(info.payloadType) && streams.count(route->ssrc) &&
                  streams.at(route->ssrc).from.sin_port == from.sin_port);
        }
    });
    check(streams.size() <= kMostStreams);
    return 0;
}
