#pragma once
// RTP's 16-bit sequence numbers (and the transport-wide numbers of the
// transport-cc extension) on a line that does not wrap: each number is
// placed within half a cycle of the highest seen so far. The one unwrapper
// of sequence numbers: the reorder buffer, the NACK list, the receive
// reports and the transport-wide feedback count on it.
#include <cstdint>

namespace kvn::rtc {

// How far `to` lies ahead of `from` (behind when negative), across the wrap.
inline int sequenceDistance(uint16_t from, uint16_t to) { return int16_t(uint16_t(to - from)); }

class SequenceUnwrapper {
public:
    // The first number is placed `firstCycle` cycles up, so that numbers a
    // little behind it (late ones, a wrap) stay above 0.
    explicit SequenceUnwrapper(int64_t firstCycle = 1) : firstCycle_(firstCycle) {}

    // Where the number lies; the highest moves up to it.
    int64_t unwrap(uint16_t sequence);
    // Where it lies, the highest left as it is.
    int64_t place(uint16_t sequence) const;
    // Starts the line again: `sequence` becomes the first number.
    int64_t restart(uint16_t sequence);
    void reset() { highest_ = -1; }

    bool started() const { return highest_ >= 0; }
    int64_t highest() const { return highest_; }  // -1 before the first number
    // The highest as the cycles counted from the first number's (RFC 3550's
    // extended highest sequence number).
    uint32_t extendedHighest() const { return uint32_t(highest_ - (firstCycle_ << 16)); }

private:
    int64_t firstCycle_;
    int64_t highest_ = -1;
};

}  // namespace kvn::rtc
