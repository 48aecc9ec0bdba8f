#pragma once
// Sender reports (RFC 3550 section 6.4.1) for the stream a packetizer
// writes: about once a second, after the RTP of a batch, an SR with an
// SDES CNAME, relating the wall clock to the stream's RTP clock and
// counting what was sent.
#include "platform/rtc/rtp_packetizer.h"

#include <chrono>
#include <mutex>

namespace kvn::rtc {

class RtcpSrReporter final : public MediaHandler {
public:
    explicit RtcpSrReporter(std::shared_ptr<RtpPacketizationConfig> rtpConfig);

    const std::shared_ptr<RtpPacketizationConfig> rtpConfig;

    void outgoing(message_vector& messages, const message_callback& send) override;

    // The next batch reports, whenever the last report was.
    void setNeedsToReport();
    // The RTP timestamp of the last report sent (0 before one).
    uint32_t lastReportedTimestamp() const;

private:
    mutable std::mutex mutex_;
    uint32_t packets_ = 0;
    uint32_t octets_ = 0;  // payload octets (RFC 3550: no headers, no padding)
    bool sent_ = false;
    uint32_t lastTimestamp_ = 0;
    std::chrono::steady_clock::time_point lastSentAt_;
    std::chrono::steady_clock::time_point lastReportAt_;
    bool needsReport_ = true;
    uint32_t lastReported_ = 0;
};

}  // namespace kvn::rtc
