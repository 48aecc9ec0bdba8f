#pragma once
// What the receive side tells each sender about its stream. RecvFeedback is
// the media handler of a received track (or driven by a configured video
// receiver): receiver reports once a second with a REMB when a bit rate was
// asked for, generic NACKs for lost video packets, picture loss indications
// on request. TransportCc records the transport-wide sequence numbers of a
// connection's packets and writes transport-cc feedback from them. All the
// RTCP written here carries the sender SSRC 1.
#include "meetings/media/media_clock.h"
#include "meetings/media/nack_list.h"
#include "meetings/media/payload_map.h"
#include "platform/rtc/media_handler.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace kvn::telemost {

// The sender SSRC of all the RTCP the receive side writes.
constexpr uint32_t kFeedbackSenderSsrc = 1;

class RecvFeedback : public rtc::MediaHandler {
public:
    // `video`: NACKs are asked for video only.
    RecvFeedback(PayloadMap payloads, bool video, std::shared_ptr<MediaClock> clock = steadyClock());
    ~RecvFeedback() override;

    // Layer's (or the demultiplexer's) thread: watches RTP and the sender's
    // reports; sends NACKs and receiver reports through `send`. The
    // messages pass on unchanged.
    void incoming(rtc::message_vector& messages, const rtc::message_callback& send) override;
    // The same for one RTP packet of a demultiplexer's, read where it lies.
    void incomingRtp(const uint8_t* data, size_t length, const rtc::message_callback& send);
    // A picture loss indication; false while the stream's SSRC is unknown.
    bool requestKeyframe(const rtc::message_callback& send) override;
    // Asked for with the next receiver report (REMB).
    bool requestBitrate(unsigned int bitrate, const rtc::message_callback& send) override;

    // The stream's SSRC, 0 until its first packet.
    uint32_t mediaSsrc() const;
    // Sequence numbers asked for in NACKs so far.
    int64_t nacked() const { return nacked_.load(); }

private:
    // Under the mutex: a sender's report, a received RTP packet.
    void senderReports(const uint8_t* data, size_t length, int64_t now);
    void received(const uint8_t* data, size_t length, int64_t now);
    // The NACKs and report now due, sent once the mutex is let go.
    void answer(int64_t now, std::unique_lock<std::mutex>& lock, const rtc::message_callback& send);
    void mediaPacket(const RtpInfo& info, int64_t now);
    rtc::binary receiverReport(int64_t now);

    std::atomic<int64_t> nacked_{0};
    const PayloadMap payloads_;
    const bool video_;
    const std::shared_ptr<MediaClock> clock_;
    mutable std::mutex mutex_;
    bool seqStarted_ = false;
    uint16_t highestSeq_ = 0;
    uint16_t baseSeq_ = 0;
    uint16_t cycles_ = 0;
    uint32_t mediaSsrc_ = 0;
    uint32_t lastSrNtp_ = 0;
    uint32_t expectedPrior_ = 0;
    uint64_t received_ = 0;
    uint64_t receivedPrior_ = 0;
    int64_t lastSrArrival_ = 0;
    int64_t lastReport_ = 0;
    NackList missing_;  // video only
    std::atomic<uint32_t> rembBitrate_{0};
};

class TransportCc {
public:
    static constexpr size_t kMaxArrivals = 4000;
    static constexpr int kMaxStatuses = 500;

    // Notes one RTP packet that carries the transport-wide sequence number
    // in the header extension `extensionId`; others are passed over.
    void record(const uint8_t* packet, size_t length, int extensionId, int64_t arrivalUs);
    // One feedback packet of what was recorded and not yet reported;
    // false when there is nothing to report.
    bool buildFeedback(std::vector<uint8_t>& out, uint32_t senderSsrc, uint32_t mediaSsrc);

    std::atomic<int64_t> reported{0};  // statuses written
    std::atomic<int64_t> lost{0};      // of them, packets not received
    std::atomic<int64_t> late{0};      // arrived after their number was reported
    std::atomic<int64_t> feedbacks{0};

private:
    std::mutex mutex_;
    std::map<int64_t, int64_t> arrivals_;
    int64_t maxSeq_ = -1;
    int64_t baseSeq_ = -1;
    uint8_t feedbackCount_ = 0;
};

}  // namespace kvn::telemost
