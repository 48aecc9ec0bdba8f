#pragma once
// The last element of a received video track's chain: it sees every
// received RTP packet first and asks the peer for the missing ones with
// generic NACKs (RFC 4585): at once, again 60 ms later at the earliest, at
// most three times, never after 400 ms; a jump of more than 150 packets,
// or another SSRC, forgets them all. Under the test switch KVN_CALL_TEST_LOSS=<percent> it
// also drops that share of the outgoing RTP (after the NACK responder
// kept it, so the peer's NACKs bring it back).
#include "meetings/media/nack_list.h"
#include "platform/rtc/media_handler.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

namespace kvn::call {

class NackRequester : public rtc::MediaHandler {
public:
    NackRequester() = default;
    // A requester with a loss percentage of its own (tests); else the
    // environment's, read once per process.
    explicit NackRequester(int lossPercent) : lossPercent_(lossPercent) {}

    void incoming(rtc::message_vector& messages, const rtc::message_callback& send) override;
    void outgoing(rtc::message_vector& messages, const rtc::message_callback& send) override;

    // Sequence numbers asked for so far.
    std::uint64_t requested() const { return requested_.load(); }
    // The list a packet arriving at `nowUs` asks for, oldest first (the
    // steps of incoming, testable).
    std::vector<std::uint16_t> observe(std::uint16_t sequence, std::uint32_t ssrc, std::int64_t nowUs);

private:
    // Under the mutex.
    void arrived(std::uint16_t sequence, std::uint32_t ssrc, std::int64_t nowUs);

    std::atomic<std::uint64_t> requested_{0};
    int lossPercent_ = -1;  // -1: the environment's
    std::mutex mutex_;
    std::uint32_t mediaSsrc_ = 0;
    telemost::NackList missing_;
};

// The percentage of KVN_CALL_TEST_LOSS, 0 when unset, invalid or at most 0.
int testLossPercent();

}  // namespace kvn::call
