#pragma once
// What one datagram on a connection's selected pair is, and what it
// carries: sorted by its first byte (RFC 7983), DTLS records left to the
// caller, SRTP and SRTCP unprotected with the inbound keys and checked.
// An RTP header is read once, here, and travels with its packet. What
// fails to decrypt, repeats an index or lies about its lengths is dropped
// and counted. The transport's loop thread; the counters are read from any.
#include "platform/rtc/message.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace kvn::rtc::detail {

class SrtpSession;

struct DemuxCounters {
    std::atomic<uint64_t> packetsIn{0}, bytesIn{0};
    std::atomic<uint64_t> authFailures{0};  // SRTP/SRTCP whose tag did not verify
    std::atomic<uint64_t> replays{0};       // SRTP/SRTCP index seen before
    std::atomic<uint64_t> malformed{0};     // RTP/RTCP with lengths that do not hold
    std::atomic<uint64_t> beforeKeys{0};    // RTP/RTCP before DTLS gave keys
    std::atomic<uint64_t> unknown{0};       // datagrams of no known kind
};

struct Demuxed {
    enum class Kind { Dtls, Media, Dropped };
    Kind kind = Kind::Dropped;
    message_ptr message;  // Media: the RTP (Binary, its header read) or RTCP (Control) in the clear
};

// The largest SRTP or SRTCP datagram taken: more than any MTU a peer may use.
inline constexpr size_t kMaxMediaDatagram = 4096;

// `inbound` is null until DTLS gave keys.
Demuxed demuxDatagram(SrtpSession* inbound, const uint8_t* data, size_t size, DemuxCounters& counters);

}  // namespace kvn::rtc::detail
