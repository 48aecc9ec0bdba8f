/*
 * Puts wrapping 16-bit numbers on a 64-bit line by trying the highest number's cycle and moving
 * one cycle when that lands over half a cycle away.
 */
#include "platform/rtc/sequence_numbers.h"

#include <algorithm>

namespace kvn::rtc {

int64_t SequenceUnwrapper::place(uint16_t sequence) const
{
    if (highest_ < 0)
        return (firstCycle_ << 16) | sequence;
    // With highest 0x1FFFE, sequence 3 first gives 0x10003, then 0x20003.
    int64_t placed = (highest_ & ~int64_t(0xFFFF)) | sequence;
    if (placed < highest_ - 0x8000)
        placed += 0x10000;
    else if (placed > highest_ + 0x8000)
        placed -= 0x10000;
    return placed;
}

int64_t SequenceUnwrapper::unwrap(uint16_t sequence)
{
    const int64_t placed = place(sequence);
    highest_ = std::max(highest_, placed);
    return placed;
}

int64_t SequenceUnwrapper::restart(uint16_t sequence)
{
    reset();
    return unwrap(sequence);
}

}  // namespace kvn::rtc
