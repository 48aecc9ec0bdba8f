#pragma once
// The last element of a received video track's chain. The call asks for
// lost packets with the receive-feedback element at the chain's head
// (rtc::RtcpReceivingSession with NACKs: at once, again 60 ms later at the
// earliest, at most three times, never after 400 ms; a jump of more than
// 150 packets, or another SSRC, forgets them all); the requester reports
// how many it asked for and, under the test switch
// KVN_CALL_TEST_LOSS=<percent>, drops that share of the outgoing RTP
// (after the NACK responder kept it, so the peer's NACKs bring it back).
#include "platform/rtc/media_handler.h"

#include <cstdint>
#include <memory>

namespace kvn::rtc {
class RtcpReceivingSession;
}

namespace kvn::call {

class NackRequester : public rtc::MediaHandler {
public:
    // `feedback` asks for the packets; `lossPercent` of its own (tests),
    // else the environment's, read once per process.
    explicit NackRequester(std::shared_ptr<const rtc::RtcpReceivingSession> feedback, int lossPercent = -1);

    void outgoing(rtc::message_vector& messages, const rtc::message_callback& send) override;

    // Sequence numbers asked for so far.
    std::uint64_t requested() const;

private:
    const std::shared_ptr<const rtc::RtcpReceivingSession> feedback_;
    const int lossPercent_;  // -1: the environment's
};

// The percentage of KVN_CALL_TEST_LOSS, 0 when unset, invalid or at most 0.
int testLossPercent();

}  // namespace kvn::call
