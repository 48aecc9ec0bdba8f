#include "meetings/media/nack_list.h"

#include <algorithm>

namespace kvn::telemost {
namespace {

constexpr int64_t kGiveUpUs = 400000;
constexpr int64_t kResendUs = 60000;
constexpr int kMaxSends = 3;
constexpr int kMaxRepairableJump = 150;

}  // namespace

void NackList::arrived(uint16_t sequence, int64_t nowUs)
{
    if (!started_) {
        started_ = true;
        highest_ = sequence;
        return;
    }
    const int ahead = int16_t(uint16_t(sequence - highest_));
    if (ahead < 1) {
        missing_.erase(sequence);  // late, repeated or retransmitted
        return;
    }
    if (ahead <= kMaxRepairableJump) {
        for (uint16_t n = uint16_t(highest_ + 1); n != sequence; ++n)
            missing_[n] = Missing{nowUs, 0, 0};
    } else {
        missing_.clear();
    }
    highest_ = sequence;
}

void NackList::clear()
{
    started_ = false;
    missing_.clear();
}

std::vector<uint16_t> NackList::due(int64_t nowUs)
{
    std::vector<uint16_t> ask;
    for (auto it = missing_.begin(); it != missing_.end();) {
        Missing& entry = it->second;
        if (nowUs - entry.firstSeenUs > kGiveUpUs || entry.sends >= kMaxSends) {
            it = missing_.erase(it);
            continue;
        }
        if (entry.sends == 0 || nowUs - entry.lastSentUs >= kResendUs) {
            ask.push_back(it->first);
            entry.lastSentUs = nowUs;
            ++entry.sends;
        }
        ++it;
    }
    // Oldest first: by how far each lies behind the highest, across the wrap.
    std::sort(ask.begin(), ask.end(), [this](uint16_t a, uint16_t b) {
        return int16_t(uint16_t(a - highest_)) < int16_t(uint16_t(b - highest_));
    });
    return ask;
}

}  // namespace kvn::telemost
