#pragma once
// Receive thread of a video receiver (a meeting's or a guest call's): the
// packets of one stream as they arrive (late, twice, out of order, as
// retransmissions) become the packets in sequence order, each handed on
// once. A gap is waited for as long as retransmissions have been seen to
// take (the gap limit: 30 ms plus 1.5 times that estimate, 60 to 300 ms)
// or until 3000 packets wait behind it; then the missing ones are given up
// and the frame assembler sees the break. The one reorder buffer of the
// program.
#include "meetings/media/payload_map.h"
#include "meetings/media/video_counts.h"
#include "platform/rtc/sequence_numbers.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace kvn::telemost {

class ReorderBuffer {
public:
    // A packet in order: its header over its bytes, valid during the call.
    using HandOn = std::function<void(const RtpInfo& packet)>;
    // The stream behind the receiver changed (another SSRC, or a sender
    // that started its numbers again): assembly starts over at a key frame.
    using Restarted = std::function<void()>;

    static constexpr size_t kMaxBuffered = 3000;
    // Further below the next expected number than any reordering reaches:
    // the sender started over.
    static constexpr int64_t kRestartDistance = 3000;

    // `counts`: videoPackets, payloadBytes, rtxPackets, recoveredPackets,
    // gapsGivenUp, lossWaitMs and tooLatePackets are this step's.
    ReorderBuffer(std::string name, VideoCounts& counts, HandOn handOn, Restarted restarted);

    // A new generation: ordering starts afresh (the estimate is kept).
    void restart();
    // Once per round of the receive thread, before its packets (and once
    // when the thread starts): the estimate falls by 10 ms a second.
    void beginRound(int64_t nowUs);
    // One packet as it arrived, its header read already (once, where it
    // came in); then what is in order is handed on.
    void add(std::vector<uint8_t> bytes, const rtc::RtpRecord& header, int64_t arrivalUs, const PayloadMap& payloads);
    // The same for a packet whose header is read here.
    void add(std::vector<uint8_t> bytes, int64_t arrivalUs, const PayloadMap& payloads);
    // Hands on what is in order, or given up at `nowUs`.
    void drain(int64_t nowUs);

    bool waitingForGap() const { return gapSince_ != 0; }
    double lateWaitUs() const { return lateWait_; }
    int64_t gapLimitUs() const;
    size_t buffered() const { return buffer_.size(); }

private:
    struct Held {
        int64_t arrivalUs = 0;
        std::vector<uint8_t> bytes;
        rtc::RtpRecord header;
    };

    bool restoreRetransmission(Held& packet, int associated);
    void handOn(const Held& packet);
    void startOver();

    std::string name_;
    VideoCounts& counts_;
    HandOn handOn_;
    Restarted restarted_;
    std::map<int64_t, Held> buffer_;
    int64_t nextSeq_ = -1;
    rtc::SequenceUnwrapper numbers_{4};  // the highest number seen
    int64_t gapSince_ = 0;
    double lateWait_ = 80000;
    int64_t lastRoundUs_ = -1;
    uint32_t lastSsrc_ = 0;
};

}  // namespace kvn::telemost
