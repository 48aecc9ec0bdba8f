/*
 * record collects arrival times by unwrapped sequence number, and buildFeedback turns them into
 * one packet and erases what it reported. Both work under mutex_, while the counters are atomics
 * that can be read without it. baseSeq_ is the first number not yet accounted for: lower ones are
 * counted as late, and holes from there up to a received packet are reported as lost.
 */
#include "meetings/media/recv_feedback.h"

#include "platform/rtc/rtcp_packets.h"
#include "platform/rtc/rtp_packets.h"

#include <algorithm>
#include <optional>

namespace kvn::telemost {
namespace {

// The transport-wide number in the packet's header extension `id`
// (RFC 8285, one- or two-byte elements), if it has one.
std::optional<uint16_t> transportSequence(const rtc::RtpHeader& header, int id)
{
    if (id <= 0 || !header.extension)
        return std::nullopt;
    const std::optional<std::string_view> value = rtc::rtpExtension(header, id);
    if (!value || value->size() < 2)
        return std::nullopt;
    return uint16_t(uint8_t((*value)[0]) << 8 | uint8_t((*value)[1]));
}

}  // namespace

void TransportCc::record(const rtc::RtpHeader& header, int extensionId, int64_t arrivalUs)
{
    const std::optional<uint16_t> sequence = transportSequence(header, extensionId);
    if (!sequence)
        return;
    std::lock_guard lock(mutex_);
    const int64_t number = numbers_.unwrap(*sequence);
    if (baseSeq_ < 0)
        baseSeq_ = number;
    if (number < baseSeq_) {
        ++late;
        return;
    }
    // emplace keeps the first arrival time when a packet comes twice.
    arrivals_.emplace(number, arrivalUs);
    if (arrivals_.size() > kMaxArrivals) {
        arrivals_.erase(arrivals_.begin());
        // Moves the base past the dropped entry, so its number is not reported as lost.
        baseSeq_ = arrivals_.begin()->first;
    }
}

void TransportCc::record(const uint8_t* packet, size_t length, int extensionId, int64_t arrivalUs)
{
    rtc::RtpHeader header;
    if (rtc::readRtpHeader(packet, length, header))
        record(header, extensionId, arrivalUs);
}

bool TransportCc::buildFeedback(std::vector<uint8_t>& out, uint32_t senderSsrc, uint32_t mediaSsrc)
{
    std::lock_guard lock(mutex_);
    if (arrivals_.empty())
        return false;
    // The reference time counts in steps of 64 ms and the deltas in steps of 250 µs.
    const int64_t reference = arrivals_.begin()->second / 64000;
    int64_t running = reference * 64000;
    // With a base of 100 and arrivals 102 and 103, the statuses begin with two zeros for 100 and
    // 101.
    const int64_t base = std::min(arrivals_.begin()->first, baseSeq_);
    rtc::TransportFeedback feedback;
    std::vector<uint8_t>& statuses = feedback.statuses;
    int64_t next = base;  // the next number to give a status
    for (auto it = arrivals_.begin(); it != arrivals_.end() && int(statuses.size()) < kMaxStatuses;) {
        // Can be negative, as entries are ordered by number and not by arrival.
        const int64_t delta = (it->second - running) / 250;
        if (delta < -32768 || delta > 32767)
            break;  // reported next time
        while (next < it->first && int(statuses.size()) < kMaxStatuses) {
            statuses.push_back(0);
            ++next;
        }
        if (next < it->first || int(statuses.size()) >= kMaxStatuses)
            break;
        // 0 stands for not received, 1 for a delta that fits one unsigned byte, 2 for one that
        // needs two signed bytes.
        statuses.push_back(delta >= 0 && delta <= 255 ? 1 : 2);
        feedback.deltas.push_back(int32_t(delta));
        // Advances by the rounded delta, so rounding errors do not add up: arrivals at 128000,
        // 128200 and 128400 µs give deltas 0, 0 and 1.
        running += delta * 250;
        next = it->first + 1;
        it = arrivals_.erase(it);
    }
    if (statuses.empty())
        return false;
    // Zeros are left at the end when the loop stopped inside a gap; the packet has to end with a
    // received one.
    while (!statuses.empty() && statuses.back() == 0)
        statuses.pop_back();
    baseSeq_ = next;  // trailing losses are not reported later either
    if (statuses.empty())
        return false;
    const int64_t missed = std::count(statuses.begin(), statuses.end(), uint8_t(0));
    feedback.baseSequence = uint16_t(base);
    // The field has 24 bits, so the reference time wraps; the feedback count wraps likewise after
    // 255.
    feedback.referenceTime = int32_t(reference & 0xFFFFFF);
    feedback.feedbackCount = feedbackCount_++;
    const rtc::binary packet = rtc::writeTransportFeedback(senderSsrc, mediaSsrc, feedback);
    const auto* bytes = reinterpret_cast<const uint8_t*>(packet.data());
    out.assign(bytes, bytes + packet.size());
    feedbacks += 1;
    reported += int64_t(statuses.size());
    lost += missed;
    return true;
}

}  // namespace kvn::telemost
