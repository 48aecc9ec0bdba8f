/*
 * Turns gaps in the arriving numbers into a list of packets to ask for again. arrived() opens and
 * closes gaps, found() closes them, and due() both asks and expires, so it has to be called
 * repeatedly. Entries are keyed by 64-bit places, which keeps them ordered when the 16-bit numbers
 * wrap.
 */
#include "platform/rtc/nack_list.h"

namespace kvn::rtc {
namespace {

constexpr int64_t kGiveUpUs = 400000;
constexpr int64_t kResendUs = 60000;
constexpr int kMaxSends = 3;
constexpr int64_t kMaxRepairableJump = 150;

}  // namespace

void NackList::arrived(uint16_t sequence, int64_t nowUs)
{
    if (!numbers_.started()) {
        numbers_.unwrap(sequence);
        return;
    }
    const int64_t highest = numbers_.highest();
    const int64_t at = numbers_.place(sequence);
    if (at <= highest) {
        missing_.erase(at);  // late, repeated or retransmitted
        return;
    }
    if (at - highest <= kMaxRepairableJump) {
        // With 10 the highest, 13 arriving marks 11 and 12 missing.
        for (int64_t n = highest + 1; n < at; ++n)
            missing_[n] = Missing{nowUs, 0, 0};
    } else {
        missing_.clear();
    }
    numbers_.unwrap(sequence);
}

void NackList::found(uint16_t sequence)
{
    if (numbers_.started())
        missing_.erase(numbers_.place(sequence));
}

void NackList::clear()
{
    numbers_.reset();
    missing_.clear();
}

std::vector<uint16_t> NackList::due(int64_t nowUs)
{
    std::vector<uint16_t> ask;
    for (auto it = missing_.begin(); it != missing_.end();) {
        Missing& entry = it->second;
        // An entry asked for at 0, 60 and 120 ms stays listed until the next call, which drops it
        // here.
        if (nowUs - entry.firstSeenUs > kGiveUpUs || entry.sends >= kMaxSends) {
            it = missing_.erase(it);
            continue;
        }
        if (entry.sends == 0 || nowUs - entry.lastSentUs >= kResendUs) {
            ask.push_back(uint16_t(it->first));  // in order of their places: oldest first
            entry.lastSentUs = nowUs;
            ++entry.sends;
        }
        ++it;
    }
    return ask;
}

}  // namespace kvn::rtc
