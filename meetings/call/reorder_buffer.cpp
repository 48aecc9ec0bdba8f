/*
 * Turns 16-bit sequence numbers into 64-bit ones that do not wrap, keeps packets sorted by them,
 * and hands them on from next_ upwards. Each accepted packet ends push in a drain, while calling
 * drain alone lets a hole time out when nothing arrives. gapStartUs_ is 0 while no hole is being
 * waited for.
 */
#include "meetings/call/reorder_buffer.h"

#include <algorithm>

namespace kvn::call {

void ReorderBuffer::tick(std::int64_t nowUs)
{
    lossEstimateUs_ = std::max(lossEstimateUs_ - 0.01 * static_cast<double>(nowUs - lastTickUs_), 40000.0);
    lastTickUs_ = nowUs;
}

std::int64_t ReorderBuffer::waitUs() const
{
    return std::clamp<std::int64_t>(30000 + static_cast<std::int64_t>(1.5 * lossEstimateUs_), 60000, 300000);
}

void ReorderBuffer::push(std::uint16_t sequence, std::vector<std::uint8_t> packet, std::int64_t arrivalUs,
                         const Sink& sink)
{
    std::int64_t ext = 0;
    if (highest_ < 0) {
        // The offset keeps numbers somewhat older than the first packet positive, so -1 can mean
        // nothing received yet.
        ext = std::int64_t(sequence) + 0x40000;
        highest_ = next_ = ext;
    } else {
        // With highest_ at 0x4FFFE, sequence 1 first gives 0x40001, over half a range behind, and
        // so becomes 0x50001.
        ext = (highest_ & ~std::int64_t(0xFFFF)) | sequence;
        if (ext < highest_ - 0x8000)
            ext += 0x10000;
        else if (ext > highest_ + 0x8000)
            ext -= 0x10000;
        highest_ = std::max(highest_, ext);
    }
    if (ext < next_) {
        ++counters_.tooLatePackets;
        return;
    }
    if (!packets_.emplace(ext, std::move(packet)).second)
        return;  // a repeat
    if (ext == next_ && gapStartUs_ != 0) {
        ++counters_.recoveredPackets;
        lossEstimateUs_ = std::max(lossEstimateUs_, static_cast<double>(arrivalUs - gapStartUs_));
        gapStartUs_ = 0;
    } else if (ext < highest_) {
        ++counters_.recoveredPackets;
    }
    drain(arrivalUs, sink);
}

void ReorderBuffer::drain(std::int64_t t, const Sink& sink)
{
    const std::int64_t wait = waitUs();
    counters_.lossWaitMs = static_cast<int>(wait / 1000);
    while (!packets_.empty()) {
        auto first = packets_.begin();
        if (first->first == next_) {
            sink(first->second);
            packets_.erase(first);
            ++next_;
            continue;
        }
        if (first->first < next_) {
            packets_.erase(first);
            continue;
        }
        if (gapStartUs_ == 0)
            gapStartUs_ = t;
        if (t - gapStartUs_ < wait && packets_.size() < kGiveUpSize)
            return;
        ++counters_.gapsGivenUp;
        // Skipping to the oldest waiting packet lets the next round deliver it; a later hole
        // starts its own wait.
        next_ = first->first;
        gapStartUs_ = 0;
    }
}

}  // namespace kvn::call
