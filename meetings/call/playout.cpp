/*
 * Works out when a decoded picture is due and keeps waiting pictures in that order. The scheduler
 * takes the smallest arrival offset in its window as the base and adds a delay that rises at once
 * with jitter and falls slowly.
 */
#include "meetings/call/playout.h"

#include <algorithm>
#include <cstdlib>

namespace kvn::call {

std::int64_t PlayoutScheduler::schedule(std::int64_t mediaUs, std::int64_t nowUs)
{
    const std::int64_t offset = nowUs - mediaUs;
    if (!window_.empty() && std::llabs(mediaUs - lastMediaUs_) > 3000000)
        window_.clear();
    // Keeps offsets rising from front to back, so the front is the minimum: after 50 and 70, a 60
    // removes the 70.
    while (!window_.empty() && window_.back().offsetUs >= offset)
        window_.pop_back();
    window_.push_back({mediaUs, offset});
    while (window_.front().mediaUs < mediaUs - 5000000)
        window_.pop_front();
    const std::int64_t minOffset = window_.front().offsetUs;
    // The old jitter fades by 20 ms per second of media time, but never below the current
    // lateness.
    if (mediaUs > 2000000)
        jitterUs_ = std::max(jitterUs_ - 0.02 * static_cast<double>(std::max<std::int64_t>(mediaUs - lastMediaUs_, 0)),
                             static_cast<double>(offset - minOffset));
    lastMediaUs_ = mediaUs;
    const std::int64_t delay = std::clamp<std::int64_t>(static_cast<std::int64_t>(jitterUs_) + 4000, 8000, 250000);
    playoutMs_ = static_cast<int>(delay / 1000);
    std::int64_t due = mediaUs + minOffset + delay;
    if (due > nowUs + 400000) {
        due = nowUs;
        window_.clear();
    }
    return due;
}

bool PlayoutQueue::insert(ScheduledPicture scheduled)
{
    bool dropped = false;
    if (pictures_.size() >= kMaxPictures) {
        pictures_.pop_front();
        dropped = true;
    }
    auto at = std::upper_bound(pictures_.begin(), pictures_.end(), scheduled.dueUs,
                               [](std::int64_t due, const ScheduledPicture& p) { return due < p.dueUs; });
    pictures_.insert(at, std::move(scheduled));
    return dropped;
}

// The queue must not be empty.
ScheduledPicture PlayoutQueue::take()
{
    ScheduledPicture out = std::move(pictures_.front());
    pictures_.pop_front();
    return out;
}

}  // namespace kvn::call
