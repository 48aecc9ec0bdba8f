#pragma once
// The packets of a received video stream believed lost, and when to ask
// for each again with a generic NACK (RFC 4585): a number goes missing when
// a later one arrives (a jump of more than 150 forgets them all instead of
// asking for every one) and is asked for at once, then at least 60 ms
// apart, three times at most and never 400 ms after it went missing. Its
// owner (the receive feedback, RtcpReceivingSession) guards it.
#include "platform/rtc/sequence_numbers.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

namespace kvn::rtc {

class NackList {
public:
    // A media packet of the stream arrived at `nowUs`.
    void arrived(uint16_t sequence, int64_t nowUs);
    // The number came back another way (a retransmission of its own stream).
    void found(uint16_t sequence);
    // The stream started over: nothing is missing, no number is known.
    void clear();
    // The numbers to ask for now, oldest first; given-up ones are dropped.
    std::vector<uint16_t> due(int64_t nowUs);
    std::size_t size() const { return missing_.size(); }

private:
    struct Missing {
        int64_t firstSeenUs = 0;
        int64_t lastSentUs = 0;
        int sends = 0;
    };

    SequenceUnwrapper numbers_;
    std::map<int64_t, Missing> missing_;  // by where each number lies
};

}  // namespace kvn::rtc
