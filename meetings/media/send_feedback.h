#pragma once
// What the peer's RTCP says about a stream this side sends: SendFeedback
// (a media handler of the sending track's chain, the guest calls' and the
// meetings' alike) keeps the loss of the last report block about its SSRC
// for the sender's rate control, and the last REMB bit rate for the
// statistics. And randomSsrc, the layer's name for the process's random
// source of SSRCs, RTP timestamp bases and the VP8 picture ID.
#include "meetings/media/media_clock.h"
#include "platform/rtc/media_handler.h"
#include "platform/rtc/random.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

namespace kvn::telemost {

// What RTCP from the peer says about the stream `ssrc` this side sends: the
// fraction lost (0 to 255) of the last report block about it, in a sender
// or a receiver report, and the bit rate of the last REMB. Each compound
// is walked until a packet runs past its end.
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

    // Layer's thread: reads sender and receiver reports and REMB; consumes nothing.
    void incoming(rtc::message_vector& messages, const rtc::message_callback& send) override;
    // One RTCP compound packet arrived at `nowUs` (what incoming does per message).
    void read(const uint8_t* data, size_t size, int64_t nowUs);

    const uint32_t ssrc;
    std::atomic<int> fractionLost{0};     // the block's 8-bit fraction, 0 to 255
    std::atomic<int64_t> reportUs{0};     // when it arrived; 0 before any
    std::atomic<uint64_t> rembBps{0};     // shown only: the rate follows the loss alone

private:
    void keep(const SendReport& report, int64_t nowUs);

    const std::shared_ptr<MediaClock> clock_;
};

inline uint32_t randomSsrc() { return rtc::random32(); }

}  // namespace kvn::telemost
