#include "meetings/media/reorder_buffer.h"

#include "meetings/media/rtp_dump.h"

#include <algorithm>

namespace kvn::telemost {

ReorderBuffer::ReorderBuffer(std::string name, VideoCounts& counts, HandOn handOn, Restarted restarted)
    : name_(std::move(name)), counts_(counts), handOn_(std::move(handOn)), restarted_(std::move(restarted))
{
}

void ReorderBuffer::restart()
{
    buffer_.clear();
    nextSeq_ = highestSeq_ = -1;
    gapSince_ = 0;
}

void ReorderBuffer::startOver()
{
    restart();
    if (restarted_)
        restarted_();
}

void ReorderBuffer::beginRound(int64_t nowUs)
{
    // Late retransmissions become rarer: the wait falls by 10 ms a second
    // of running time, never below 40 ms.
    if (lastRoundUs_ >= 0)
        lateWait_ = std::max(lateWait_ - 0.01 * double(nowUs - lastRoundUs_), 40000.0);
    lastRoundUs_ = nowUs;
}

int64_t ReorderBuffer::gapLimitUs() const
{
    return std::clamp<int64_t>(int64_t(30000 + 1.5 * lateWait_), 60000, 300000);
}

int64_t ReorderBuffer::extend(uint16_t sequence) const
{
    int64_t extended = (highestSeq_ & ~int64_t(0xFFFF)) | sequence;
    if (extended < highestSeq_ - 0x8000)
        extended += 0x10000;
    else if (extended > highestSeq_ + 0x8000)
        extended -= 0x10000;
    return extended;
}

// RFC 4588: the packet a retransmission carries (the SSRC stays the
// retransmission stream's).
bool ReorderBuffer::restoreRetransmission(std::vector<uint8_t>& bytes, RtpInfo& info, int associated)
{
    std::vector<uint8_t> original;
    if (!rtc::rtxOriginal(info, bytes.data(), associated, original))
        return false;
    ++counts_.rtxPackets;
    bytes = std::move(original);
    return parseRtp(bytes.data(), bytes.size(), info);
}

void ReorderBuffer::handOn(const std::vector<uint8_t>& packet)
{
    ++nextSeq_;
    handOn_(packet);
}

void ReorderBuffer::add(std::vector<uint8_t> bytes, int64_t arrivalUs, const PayloadMap& payloads)
{
    RtpInfo info;
    if (!parseRtp(bytes.data(), bytes.size(), info))
        return;
    if (auto rtx = payloads.rtx.find(info.payloadType); rtx != payloads.rtx.end()) {
        if (!restoreRetransmission(bytes, info, rtx->second))
            return;
    } else {
        if (!payloads.codecs.count(info.payloadType))
            return;  // RTCP on the track lands here too
        if (lastSsrc_ != 0 && info.ssrc != lastSsrc_)
            startOver();
        lastSsrc_ = info.ssrc;
    }
    const int64_t count = int64_t(++counts_.videoPackets);
    counts_.payloadBytes += info.payloadLength;
    dumpRtp(name_, info, count);

    int64_t number = 0;
    const int64_t previousHighest = highestSeq_;
    if (highestSeq_ < 0) {
        number = int64_t(info.sequence) | 0x40000;
        nextSeq_ = highestSeq_ = number;
    } else {
        number = extend(info.sequence);
        if (number < nextSeq_ - kRestartDistance) {
            // Numbers started over far below: waiting for them to come
            // round again would stall the stream for a whole cycle.
            startOver();
            number = int64_t(info.sequence) | 0x40000;
            nextSeq_ = highestSeq_ = number;
        } else {
            highestSeq_ = std::max(highestSeq_, number);
        }
    }
    if (number < nextSeq_) {
        ++counts_.tooLatePackets;  // its place was given up
        return;
    }
    if (buffer_.empty() && number == nextSeq_) {
        // In order with nothing waiting (so no gap either): straight on.
        handOn(bytes);
        return;
    }
    if (buffer_.count(number))
        return;  // a duplicate
    buffer_.emplace(number, Held{arrivalUs, std::move(bytes)});
    if (number == nextSeq_ && gapSince_ != 0) {
        ++counts_.recoveredPackets;
        lateWait_ = std::max(lateWait_, double(arrivalUs - gapSince_));
        gapSince_ = 0;
    } else if (previousHighest >= 0 && number < previousHighest) {
        ++counts_.recoveredPackets;
    }
    drain(arrivalUs);
}

void ReorderBuffer::drain(int64_t nowUs)
{
    const int64_t limit = gapLimitUs();
    counts_.lossWaitMs = int(limit / 1000);
    while (!buffer_.empty()) {
        auto lowest = buffer_.begin();
        if (lowest->first == nextSeq_) {
            const Held held = std::move(lowest->second);
            buffer_.erase(lowest);
            handOn(held.bytes);
            continue;
        }
        if (lowest->first < nextSeq_) {
            buffer_.erase(lowest);
            continue;
        }
        if (gapSince_ == 0)
            gapSince_ = nowUs;
        if (nowUs - gapSince_ < limit && buffer_.size() < kMaxBuffered)
            return;
        ++counts_.gapsGivenUp;
        nextSeq_ = lowest->first;
        gapSince_ = 0;
    }
}

}  // namespace kvn::telemost
