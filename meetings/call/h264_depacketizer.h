#pragma once
// H.264 over RTP (RFC 6184) back into Annex B access units: single NAL
// units, STAP-A and FU-A, one unit per RTP timestamp, ended by the marker.
// A unit that misses a packet, a fragment start or its marker, or holds a
// size past its payload, comes out marked damaged. The decode thread's own.
#include "meetings/call/rtp_header.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace kvn::call {

struct AccessUnit {
    std::vector<std::uint8_t> bytes;  // Annex B (00 00 00 01 before every NAL unit)
    bool damaged = false;
    bool key = false;  // holds an IDR slice
    std::uint32_t timestamp = 0;
};

class H264Depacketizer {
public:
    using Sink = std::function<void(AccessUnit&& unit)>;

    // One packet, in sequence order.
    void push(const RtpHeader& packet, const Sink& sink);

private:
    void appendNal(const std::uint8_t* data, std::size_t size);
    void finish(const Sink& sink);

    AccessUnit unit_;
    bool open_ = false;
    bool haveSequence_ = false;
    bool fragmentOpen_ = false;
    std::uint16_t lastSequence_ = 0;
};

}  // namespace kvn::call
