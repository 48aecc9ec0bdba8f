#pragma once
// Answers the peer's generic NACKs (RFC 4585 section 6.2.1): the last
// packets sent are kept, and each one a NACK names goes out again as it
// was, on its SSRC. NACKs for packets never sent, or long gone, are
// counted and answered with nothing.
#include "platform/rtc/media_handler.h"

#include <atomic>
#include <deque>
#include <mutex>
#include <unordered_map>

namespace kvn::rtc {

class RtcpNackResponder final : public MediaHandler {
public:
    static constexpr size_t DefaultMaxSize = 512;

    explicit RtcpNackResponder(size_t maxSize = DefaultMaxSize);

    void incoming(message_vector& messages, const message_callback& send) override;
    void outgoing(message_vector& messages, const message_callback& send) override;

    uint64_t resent() const { return resent_.load(); }
    uint64_t unknownRequests() const { return unknown_.load(); }

private:
    const size_t maxSize_;
    std::mutex mutex_;
    struct Kept {
        uint32_t ssrc = 0;
        message_ptr packet;
    };
    std::unordered_map<uint16_t, Kept> kept_;  // by sequence number
    std::deque<uint16_t> order_;               // oldest first
    std::atomic<uint64_t> resent_{0};
    std::atomic<uint64_t> unknown_{0};
};

}  // namespace kvn::rtc
