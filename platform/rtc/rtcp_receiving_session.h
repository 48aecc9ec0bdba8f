#pragma once
// The receiving side's RTCP for the stream a track receives (RFC 3550
// section 6.4.2): receiver reports with loss, jitter and the delay since
// the sender's last report, sent as each sender report arrives and at
// least once a second while RTP flows; key-frame requests as PLI (RFC 4585)
// and bitrate requests as REMB (sent at once and with every report).
// Incoming messages pass untouched.
#include "platform/rtc/media_handler.h"

#include <chrono>
#include <map>
#include <mutex>

namespace kvn::rtc {

class RtcpReceivingSession : public MediaHandler {
public:
    RtcpReceivingSession();

    void media(const Description::Media& description) override;
    void incoming(message_vector& messages, const message_callback& send) override;
    // False until RTP named the stream to ask.
    bool requestKeyframe(const message_callback& send) override;
    bool requestBitrate(unsigned int bitrate, const message_callback& send) override;

    uint64_t reportsSent() const;

private:
    void track(const uint8_t* data, size_t size, std::chrono::steady_clock::time_point now);
    void senderReport(const uint8_t* data, size_t size, std::chrono::steady_clock::time_point now);
    binary report(std::chrono::steady_clock::time_point now);  // under mutex_

    mutable std::mutex mutex_;
    uint32_t ownSsrc_ = 1;
    std::map<int, uint32_t> clockRates_;
    uint32_t remoteSsrc_ = 0;
    bool started_ = false;
    // RFC 3550 appendix A.1 and A.3.
    uint16_t maxSequence_ = 0;
    uint32_t cycles_ = 0;
    uint32_t baseSequence_ = 0;
    uint32_t badSequence_ = 0;
    uint32_t received_ = 0;
    uint32_t expectedPrior_ = 0;
    uint32_t receivedPrior_ = 0;
    double jitter_ = 0;  // RTP clock units
    double lastTransit_ = 0;
    bool haveTransit_ = false;
    std::chrono::steady_clock::time_point lastHeard_;
    // The sender's last report: the middle of its NTP time, and when it came.
    uint32_t lastSr_ = 0;
    std::chrono::steady_clock::time_point lastSrAt_;
    std::chrono::steady_clock::time_point lastReportAt_;
    bool reported_ = false;
    unsigned int bitrate_ = 0;
    uint64_t reportsSent_ = 0;
};

}  // namespace kvn::rtc
