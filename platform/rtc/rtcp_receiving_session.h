#pragma once
// What the receiving side tells the sender of the stream a track receives:
// the one receive-feedback element of the guest calls and the meetings.
// Receiver reports (RFC 3550 section 6.4.2: loss with appendix A.1's rule
// for a sender that starts over, appendix A.8's interarrival jitter, the
// delay since the sender's last report), sent as each sender report of the
// stream arrives and at least once a second while RTP flows; generic NACKs
// for lost packets when asked to (RFC 4585: NackList's rules); key-frame
// requests as PLI; bit-rate requests as REMB, at once and with every
// report. Everything it writes carries one sender SSRC. Incoming messages
// pass untouched.
//
// Threads: incoming on the layer's (or a demultiplexer's) thread, the
// requests from any; one mutex guards the stream's state, and nothing is
// sent under it.
#include "platform/rtc/media_handler.h"
#include "platform/rtc/nack_list.h"
#include "platform/rtc/rtp_packets.h"
#include "platform/rtc/sequence_numbers.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>

namespace kvn::rtc {

class RtcpReceivingSession : public MediaHandler {
public:
    struct Settings {
        // The stream's media payload types and their RTP clock rates; empty:
        // every RTP packet is the stream's, at the rates the track's
        // description gives (90 kHz without one).
        std::map<int, uint32_t> clockRates;
        // Retransmission payload types (RFC 4588) and the type each repeats:
        // the numbers they carry leave the list of missing packets.
        std::map<int, int> retransmissions;
        // Ask for lost packets (video).
        bool nacks = false;
        // The sender SSRC of all it writes; 0: the track's own (the first its
        // description announces), 1 for a track that sends nothing.
        uint32_t senderSsrc = 0;
        // Steady microseconds; empty: the steady clock.
        std::function<int64_t()> clock;
    };

    RtcpReceivingSession();
    explicit RtcpReceivingSession(Settings settings);
    ~RtcpReceivingSession() override;

    void media(const Description::Media& description) override;
    void incoming(message_vector& messages, const message_callback& send) override;
    // One RTP packet of a demultiplexer's, its header read already.
    void incomingRtp(const RtpHeader& header, const message_callback& send);
    // False until RTP named the stream to ask.
    bool requestKeyframe(const message_callback& send) override;
    bool requestBitrate(unsigned int bitrate, const message_callback& send) override;

    // The stream's SSRC, 0 until its first packet.
    uint32_t remoteSsrc() const;
    // Sequence numbers asked for in NACKs so far.
    int64_t nacked() const { return nacked_.load(); }
    uint64_t reportsSent() const;

private:
    struct Due;
    int64_t now() const;
    void senderReport(const uint8_t* data, size_t size, int64_t nowUs);
    // Under the mutex: one RTP packet; true when it was the stream's media.
    bool received(const RtpHeader& header, int64_t nowUs);
    void startStream(const RtpHeader& header);
    Due collect(int64_t nowUs, bool sawMedia, bool sawReport);
    void sendDue(Due& due, const message_callback& send);
    binary report(int64_t nowUs);
    uint32_t senderSsrc() const;

    const Settings settings_;
    std::atomic<int64_t> nacked_{0};
    mutable std::mutex mutex_;
    uint32_t ownSsrc_ = 1;
    std::map<int, uint32_t> clockRates_;
    uint32_t remoteSsrc_ = 0;
    bool started_ = false;
    // RFC 3550 appendix A.1 and A.3, on the one unwrapper of numbers.
    SequenceUnwrapper sequences_;
    int64_t baseSequence_ = 0;
    int64_t badSequence_ = -1;  // the number that would confirm a jump
    uint32_t received_ = 0;
    uint32_t expectedPrior_ = 0;
    uint32_t receivedPrior_ = 0;
    // Appendix A.8, in RTP clock units.
    double jitter_ = 0;
    int64_t lastArrivalUs_ = 0;
    uint32_t lastTimestamp_ = 0;
    bool haveTransit_ = false;
    // The sender's last report: the middle of its NTP time, and when it came.
    uint32_t lastSr_ = 0;
    int64_t lastSrAtUs_ = 0;
    int64_t lastReportAtUs_ = 0;
    bool reported_ = false;
    unsigned int bitrate_ = 0;
    uint64_t reportsSent_ = 0;
    NackList missing_;
};

}  // namespace kvn::rtc
