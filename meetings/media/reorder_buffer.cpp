/*
 * Packets are ordered here by continuous 64-bit numbers made from the 16-bit RTP sequence. add
 * checks a packet, restores a retransmission and hands the packet straight on if it is the next
 * one; otherwise it parks it in buffer_ and drain decides what may leave. nextSeq_ is the number
 * expected next, and whatever lies below it was handed on or given up. drain also has to be called
 * as time passes, because a gap runs out by the clock even when no further packet arrives.
 */
#include "meetings/media/reorder_buffer.h"

#include "meetings/media/rtp_dump.h"

#include <algorithm>

namespace kvn::telemost {

ReorderBuffer::ReorderBuffer(std::string name, VideoCounts& counts, HandOn handOn, Restarted restarted)
    : name_(std::move(name)), counts_(counts), handOn_(std::move(handOn)), restarted_(std::move(restarted))
{
}

// The late-wait estimate and lastSsrc_ survive. With numbers_ reset, the next accepted packet sets
// nextSeq_, whatever its sequence number is.
void ReorderBuffer::restart()
{
    buffer_.clear();
    nextSeq_ = -1;
    numbers_.reset();
    gapSince_ = 0;
}

void ReorderBuffer::startOver()
{
    restart();
    if (restarted_)
        restarted_();
}

// The first call only notes the time, as there is no earlier round to measure from.
void ReorderBuffer::beginRound(int64_t nowUs)
{
    // Late retransmissions become rarer: the wait falls by 10 ms a second
    // of running time, never below 40 ms.
    if (lastRoundUs_ >= 0)
        lateWait_ = std::max(lateWait_ - 0.01 * double(nowUs - lastRoundUs_), 40000.0);
    lastRoundUs_ = nowUs;
}

// The starting estimate of 80 ms gives 30 + 120 = 150 ms; from an estimate of 180 ms up the limit
// stays at 300 ms.
int64_t ReorderBuffer::gapLimitUs() const
{
    return std::clamp<int64_t>(int64_t(30000 + 1.5 * lateWait_), 60000, 300000);
}

// RFC 4588: the packet a retransmission carries (the SSRC stays the
// retransmission stream's).
bool ReorderBuffer::restoreRetransmission(Held& packet, int associated)
{
    std::vector<uint8_t> original;
    const RtpInfo rtx = rtc::rtpHeader(packet.header, packet.bytes.data());
    if (!rtc::rtxOriginal(rtx, packet.bytes.data(), associated, original))
        return false;
    RtpInfo restored;
    if (!parseRtp(original.data(), original.size(), restored))
        return false;
    ++counts_.rtxPackets;
    // The record is read from the restored bytes, so it must be made before they are moved away.
    // The packet is changed only after both checks have passed.
    packet.header = rtc::rtpRecord(restored, original.data());
    packet.bytes = std::move(original);
    return true;
}

void ReorderBuffer::handOn(const Held& packet)
{
    // Counted before the callback, so that a restart() made from within it is not overwritten
    // afterwards.
    ++nextSeq_;
    handOn_(rtc::rtpHeader(packet.header, packet.bytes.data()));
}

void ReorderBuffer::add(std::vector<uint8_t> bytes, int64_t arrivalUs, const PayloadMap& payloads)
{
    RtpInfo info;
    if (!parseRtp(bytes.data(), bytes.size(), info))
        return;
    const rtc::RtpRecord header = rtc::rtpRecord(info, bytes.data());
    add(std::move(bytes), header, arrivalUs, payloads);
}

void ReorderBuffer::add(std::vector<uint8_t> bytes, const rtc::RtpRecord& header, int64_t arrivalUs,
                        const PayloadMap& payloads)
{
    Held packet{arrivalUs, std::move(bytes), header};
    // The later steps read header and payload by these lengths, so both must lie within the bytes
    // held.
    if (!packet.header.read() || packet.header.headerLength + packet.header.payloadLength > packet.bytes.size())
        return;
    if (auto rtx = payloads.rtx.find(packet.header.payloadType); rtx != payloads.rtx.end()) {
        if (!restoreRetransmission(packet, rtx->second))
            return;
    } else {
        if (!payloads.codecs.count(packet.header.payloadType))
            return;  // RTCP on the track lands here too
        // Compared for the main stream only: retransmissions have an SSRC of their own and would
        // otherwise start the stream over each time.
        if (lastSsrc_ != 0 && packet.header.ssrc != lastSsrc_)
            startOver();
        lastSsrc_ = packet.header.ssrc;
    }
    const int64_t count = int64_t(++counts_.videoPackets);
    counts_.payloadBytes += packet.header.payloadLength;
    dumpRtp(name_, rtc::rtpHeader(packet.header, packet.bytes.data()), count);

    const uint16_t sequence = packet.header.sequence;
    int64_t number = 0;
    // Taken before unwrap can raise it; below it tells a packet that fills a hole from one that
    // extends the stream.
    const int64_t previousHighest = numbers_.highest();
    if (!numbers_.started()) {
        number = numbers_.unwrap(sequence);
        nextSeq_ = number;
    } else {
        number = numbers_.place(sequence);
        if (number < nextSeq_ - kRestartDistance) {
            // Numbers started over far below: waiting for them to come
            // round again would stall the stream for a whole cycle.
            startOver();
            number = numbers_.unwrap(sequence);
            nextSeq_ = number;
        } else {
            numbers_.unwrap(sequence);
        }
    }
    if (number < nextSeq_) {
        ++counts_.tooLatePackets;  // its place was given up
        return;
    }
    if (buffer_.empty() && number == nextSeq_) {
        // In order with nothing waiting (so no gap either): straight on.
        handOn(packet);
        return;
    }
    if (buffer_.count(number))
        return;  // a duplicate
    buffer_.emplace(number, std::move(packet));
    // The packet the gap waited for. With 10 missing and 11 and 12 held for 90 ms, the arrival of
    // 10 raises an 80 ms estimate to 90 ms, and drain then releases 10, 11 and 12.
    if (number == nextSeq_ && gapSince_ != 0) {
        ++counts_.recoveredPackets;
        lateWait_ = std::max(lateWait_, double(arrivalUs - gapSince_));
        gapSince_ = 0;
    } else if (previousHighest >= 0 && number < previousHighest) {
        // Fills a hole further up while an earlier one is still open, so it gives no waiting time
        // to learn from.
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
            // Moved out and erased before the callback; the loop then looks up the lowest packet
            // afresh, so no iterator is kept across the call.
            const Held held = std::move(lowest->second);
            buffer_.erase(lowest);
            handOn(held);
            continue;
        }
        if (lowest->first < nextSeq_) {
            buffer_.erase(lowest);
            continue;
        }
        // Timing starts when drain first meets the gap, so a second gap behind a closed one gets a
        // full wait of its own.
        if (gapSince_ == 0)
            gapSince_ = nowUs;
        if (nowUs - gapSince_ < limit && buffer_.size() < kMaxBuffered)
            return;
        ++counts_.gapsGivenUp;
        // Jumps to the lowest packet held. The numbers skipped now count as too late if they still
        // arrive.
        nextSeq_ = lowest->first;
        gapSince_ = 0;
    }
}

}  // namespace kvn::telemost
