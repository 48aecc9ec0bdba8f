#pragma once
// Which stream of the test hook's listener a datagram on its port belongs
// to, as a meeting client's demultiplexer would sort it: RTP only (the
// sender's RTCP shares the port), a known SSRC to its stream, a
// retransmission type of an unknown SSRC to the stream of the same sender,
// else a new stream for a payload type of the map while there is room.
// Pure; harness only.
#include "meetings/media/payload_map.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>

#include <netinet/in.h>

namespace kvn::telemost {

class VideoReceiver;

struct ProbeStream {
    uint32_t ssrc = 0;
    std::shared_ptr<VideoReceiver> receiver;
    sockaddr_in from{};
};
using ProbeStreams = std::map<uint32_t, ProbeStream>;

struct ProbeRoute {
    uint32_t ssrc = 0;   // the stream's
    bool opens = false;  // a new stream starts with this datagram
};

// None when the datagram goes to no stream.
std::optional<ProbeRoute> routeProbeDatagram(const uint8_t* data, size_t length, const sockaddr_in& from,
                                             const PayloadMap& payloads, const ProbeStreams& streams,
                                             size_t maxStreams);

}  // namespace kvn::telemost
