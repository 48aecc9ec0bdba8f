#include "meetings/media/recv_feedback.h"

#include "meetings/media/rtcp_bytes.h"

#include <algorithm>
#include <optional>

namespace kvn::telemost {
namespace {

// The transport-wide number in the packet's header extension `id`
// (RFC 8285, one- or two-byte elements), if it has one.
std::optional<uint16_t> transportSequence(const uint8_t* p, size_t length, int id)
{
    if (length <= 15 || !(p[0] & 0x10) || id <= 0)
        return std::nullopt;
    const size_t ext = 12 + 4 * size_t(p[0] & 0x0F);
    if (ext + 4 > length)
        return std::nullopt;
    const uint16_t profile = readU16(p + ext);
    const size_t begin = ext + 4;
    const size_t end = begin + 4 * size_t(readU16(p + ext + 2));
    if (end > length)
        return std::nullopt;
    if (profile == 0xBEDE) {
        for (size_t at = begin; at < end;) {
            const uint8_t byte = p[at];
            if (byte == 0) {
                ++at;
                continue;
            }
            if (byte >= 240)
                break;
            const size_t size = size_t(byte & 0x0F) + 1;
            if (at + 1 + size > end)
                break;
            if ((byte >> 4) == id && size >= 2)
                return readU16(p + at + 1);
            at += 1 + size;
        }
    } else if ((profile & 0xFFF0) == 0x1000) {
        for (size_t at = begin; at < end;) {
            if (p[at] == 0) {
                ++at;
                continue;
            }
            if (at + 2 > end)
                break;
            const size_t size = p[at + 1];
            if (at + 2 + size > end)
                break;
            if (p[at] == id && size > 1)
                return readU16(p + at + 2);
            at += 2 + size;
        }
    }
    return std::nullopt;
}

}  // namespace

void TransportCc::record(const uint8_t* packet, size_t length, int extensionId, int64_t arrivalUs)
{
    const std::optional<uint16_t> sequence = transportSequence(packet, length, extensionId);
    if (!sequence)
        return;
    std::lock_guard lock(mutex_);
    int64_t number = 0;
    if (maxSeq_ < 0) {
        number = int64_t(*sequence) | 0x10000;
    } else {
        number = (maxSeq_ & ~int64_t(0xFFFF)) | *sequence;
        if (number < maxSeq_ - 0x8000)
            number += 0x10000;
        else if (number > maxSeq_ + 0x8000)
            number -= 0x10000;
    }
    maxSeq_ = std::max(maxSeq_, number);
    if (baseSeq_ < 0)
        baseSeq_ = number;
    if (number < baseSeq_) {
        ++late;
        return;
    }
    arrivals_.emplace(number, arrivalUs);
    if (arrivals_.size() > kMaxArrivals) {
        arrivals_.erase(arrivals_.begin());
        baseSeq_ = arrivals_.begin()->first;
    }
}

bool TransportCc::buildFeedback(std::vector<uint8_t>& out, uint32_t senderSsrc, uint32_t mediaSsrc)
{
    std::lock_guard lock(mutex_);
    if (arrivals_.empty())
        return false;
    const int64_t reference = arrivals_.begin()->second / 64000;
    int64_t running = reference * 64000;
    const int64_t base = std::min(arrivals_.begin()->first, baseSeq_);
    std::vector<int> statuses;
    std::vector<uint8_t> deltas;
    int64_t next = base;  // the next number to give a status
    for (auto it = arrivals_.begin(); it != arrivals_.end() && int(statuses.size()) < kMaxStatuses;) {
        const int64_t delta = (it->second - running) / 250;
        if (delta < -32768 || delta > 32767)
            break;  // reported next time
        while (next < it->first && int(statuses.size()) < kMaxStatuses) {
            statuses.push_back(0);
            ++next;
        }
        if (next < it->first || int(statuses.size()) >= kMaxStatuses)
            break;
        if (delta >= 0 && delta <= 255) {
            statuses.push_back(1);
            deltas.push_back(uint8_t(delta));
        } else {
            statuses.push_back(2);
            putU16(deltas, uint32_t(uint16_t(int16_t(delta))));
        }
        running += delta * 250;
        next = it->first + 1;
        it = arrivals_.erase(it);
    }
    if (statuses.empty())
        return false;
    while (!statuses.empty() && statuses.back() == 0)
        statuses.pop_back();
    baseSeq_ = next;  // trailing losses are not reported later either
    if (statuses.empty())
        return false;
    int64_t missed = 0;
    for (int status : statuses)
        missed += status == 0;

    out.clear();
    out.insert(out.end(), {0x8F, 205, 0, 0});
    putU32(out, senderSsrc);
    putU32(out, mediaSsrc);
    putU16(out, uint32_t(base & 0xFFFF));
    putU16(out, uint32_t(statuses.size()));
    putU24(out, uint32_t(reference & 0xFFFFFF));
    out.push_back(feedbackCount_++);
    for (size_t i = 0; i < statuses.size(); i += 7) {
        uint32_t chunk = 0xC000;
        for (size_t k = 0; k < 7; ++k)
            chunk |= uint32_t(i + k < statuses.size() ? statuses[i + k] : 0) << (12 - 2 * k);
        putU16(out, chunk);
    }
    out.insert(out.end(), deltas.begin(), deltas.end());
    if (const size_t rest = out.size() % 4; rest != 0) {
        const size_t padding = 4 - rest;
        out[0] |= 0x20;
        out.insert(out.end(), padding - 1, 0);
        out.push_back(uint8_t(padding));
    }
    const size_t words = out.size() / 4 - 1;
    out[2] = uint8_t(words >> 8);
    out[3] = uint8_t(words);
    feedbacks += 1;
    reported += int64_t(statuses.size());
    lost += missed;
    return true;
}

}  // namespace kvn::telemost
