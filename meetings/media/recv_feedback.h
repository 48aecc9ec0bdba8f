#pragma once
// What the receive side tells each sender about its stream. RecvFeedback is
// the media handler of a received track (or driven by a configured video
// receiver): the WebRTC layer's one receive-feedback element
// (rtc::RtcpReceivingSession: receiver reports with loss and jitter and a
// REMB when a bit rate was asked for, generic NACKs for lost video
// packets, picture loss indications on request) set to the stream's
// payload map, with the sender SSRC 1. TransportCc records the
// transport-wide sequence numbers of a connection's packets and writes
// transport-cc feedback from them.
#include "meetings/media/media_clock.h"
#include "meetings/media/payload_map.h"
#include "platform/rtc/rtcp_receiving_session.h"
#include "platform/rtc/sequence_numbers.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace kvn::telemost {

// The sender SSRC of all the RTCP the receive side writes.
constexpr uint32_t kFeedbackSenderSsrc = 1;

class RecvFeedback : public rtc::RtcpReceivingSession {
public:
    // `video`: NACKs are asked for video only.
    RecvFeedback(PayloadMap payloads, bool video, std::shared_ptr<MediaClock> clock = steadyClock());
    ~RecvFeedback() override;

    // One RTP packet of a demultiplexer's, its header read already.
    using rtc::RtcpReceivingSession::incomingRtp;
    // The stream's SSRC, 0 until its first packet.
    uint32_t mediaSsrc() const { return remoteSsrc(); }
};

class TransportCc {
public:
    static constexpr size_t kMaxArrivals = 4000;
    static constexpr int kMaxStatuses = 500;

    // Notes one RTP packet that carries the transport-wide sequence number
    // in the header extension `extensionId`; others are passed over.
    void record(const rtc::RtpHeader& header, int extensionId, int64_t arrivalUs);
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
    rtc::SequenceUnwrapper numbers_;
    int64_t baseSeq_ = -1;
    uint8_t feedbackCount_ = 0;
};

}  // namespace kvn::telemost
