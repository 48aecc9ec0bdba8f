#pragma once
// What the peer's RTCP says about a stream this side sends: SendFeedback
// (a media handler of the sending track's chain) keeps the loss of the
// last report block about its SSRC for the sender's rate control. And the
// layer's one random source for SSRCs, RTP timestamp bases and the VP8
// picture ID.
#include "meetings/media/media_clock.h"
#include "platform/rtc/media_handler.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

namespace kvn::telemost {

// What RTCP from the peer says about the stream `ssrc` this side sends: the
// fraction lost (0 to 255) of the last report block about it, in a sender
// or a receiver report, and the bit rate of the last REMB. Each compound
// is walked until a packet runs past its end. The one reading of send-side
// feedback: the meetings' and the guest calls' SendFeedback keep what it
// finds.
struct SendReport {
    std::optional<int> fractionLost;
    std::optional<uint64_t> rembBps;
};
SendReport readSendReport(const uint8_t* data, size_t size, uint32_t ssrc);
// The same over the RTCP (control) messages of a batch; later ones win.
SendReport readSendReports(const rtc::message_vector& messages, uint32_t ssrc);

class SendFeedback : public rtc::MediaHandler {
public:
    explicit SendFeedback(uint32_t ssrc, std::shared_ptr<MediaClock> clock = steadyClock());
    ~SendFeedback() override;

    // Layer's thread: reads sender and receiver reports; consumes nothing.
    void incoming(rtc::message_vector& messages, const rtc::message_callback& send) override;

    const uint32_t ssrc;
    std::atomic<int> fractionLost{0};   // the block's 8-bit fraction, 0 to 255
    std::atomic<int64_t> reportUs{0};  // when it arrived; 0 before any

private:
    const std::shared_ptr<MediaClock> clock_;
};

// The next value of the process-wide generator (MT19937 seeded once from
// the random device); safe from any thread.
uint32_t randomSsrc();

}  // namespace kvn::telemost
