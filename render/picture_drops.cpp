// Pictures of an input that arrived but were never shown, counted once a
// frame, and the queries of the Statistics window.
#include "render/picture_drops.h"

#include "render/render_plan.h"

#include <algorithm>

namespace kvn {

namespace {

constexpr std::uint64_t kMaxPerInput = 1000;  // one input's share of a frame's drop count
constexpr double kAheadFactor = 1.03;         // a source this much faster than the output drops by design

bool sameFeed(const std::weak_ptr<FrameFeed>& seen, const std::shared_ptr<FrameFeed>& feed)
{
    return !seen.owner_before(feed) && !feed.owner_before(seen);
}

}  // namespace

std::int64_t PictureDrops::count(const FrameState& state, const std::map<std::string, FeedSnapshot>& shown,
                                 const std::vector<Note>& notes, double frameRate)
{
    std::lock_guard lock(mutex_);
    std::uint64_t frameCount = 0;
    for (const auto& [key, entry] : state.feeds) {
        if (!entry.feed)
            continue;
        if (const auto at = state.indexByKey.find(key); at != state.indexByKey.end())
            if (at->second >= 0 && std::size_t(at->second) < state.inputs.size()
                && !state.inputs[std::size_t(at->second)].virtualOf.empty())
                continue;  // a virtual copy shows its source's pictures: counted there
        const auto taken = shown.find(key);
        const std::uint64_t c = taken != shown.end() ? taken->second.counter : entry.counter;
        const auto note =
            std::find_if(notes.begin(), notes.end(), [&](const Note& n) { return n.feed == entry.feed.get(); });
        Input& rec = inputs_[key];
        countPassed(rec, entry.feed, c, note != notes.end() ? &*note : nullptr);
        if (entry.measuredRate <= 0 || entry.measuredRate > frameRate * kAheadFactor)
            continue;
        if (!rec.counted || !sameFeed(rec.feed, entry.feed)) {
            rec.feed = entry.feed;
            rec.counted = true;
            rec.lastCounter = c;
            rec.backlog = 0;
            continue;
        }
        if (note != notes.end()) {
            const auto dropped = std::uint64_t(std::max<std::int64_t>(note->dropped, 0));
            rec.skipped += dropped;
            rec.excess += dropped;
            frameCount += std::min(dropped, kMaxPerInput);
            rec.lastCounter = c;
            continue;
        }
        const std::uint64_t l = rec.lastCounter;
        if (l != 0) {
            const std::int64_t o = std::int64_t(c > l ? std::min(c - l, kMaxPerInput) : 0) + rec.backlog;
            if (o > 2)
                rec.excess += std::uint64_t(o - 2);
            rec.backlog = std::max<std::int64_t>(std::min<std::int64_t>(o, 2) - 1, 0);
            if (c > l + 1) {
                rec.skipped += c - l - 1;
                frameCount += std::min(c - l - 1, kMaxPerInput);
            }
        }
        if (l < c)
            rec.lastCounter = c;
    }
    return std::int64_t(frameCount);
}

// Mutex held. A queued feed's drops are its note's; any other feed's are
// the pictures its counter passed over. The first frame of a feed (a new
// source's) counts nothing.
void PictureDrops::countPassed(Input& rec, const std::shared_ptr<FrameFeed>& feed, std::uint64_t counter,
                               const Note* note)
{
    if (!sameFeed(rec.passedFeed, feed)) {
        rec.passedFeed = feed;
        rec.shownCounter = counter;
        return;
    }
    if (note)
        rec.passed += std::min(std::uint64_t(std::max<std::int64_t>(note->dropped, 0)), kMaxPerInput);
    else if (rec.shownCounter != 0 && counter > rec.shownCounter + 1)
        rec.passed += std::min(counter - rec.shownCounter - 1, kMaxPerInput);
    if (counter != 0)
        rec.shownCounter = counter;
}

std::int64_t PictureDrops::passedOver(const std::string& key) const
{
    std::lock_guard lock(mutex_);
    const auto it = inputs_.find(key);
    return it != inputs_.end() ? std::int64_t(it->second.passed) : 0;
}

std::int64_t PictureDrops::dropped(const std::string& key) const
{
    std::lock_guard lock(mutex_);
    const auto it = inputs_.find(key);
    return it != inputs_.end() ? std::int64_t(it->second.skipped) : 0;
}

std::int64_t PictureDrops::timingDrops(const std::string& key) const
{
    std::lock_guard lock(mutex_);
    const auto it = inputs_.find(key);
    if (it == inputs_.end() || it->second.excess >= it->second.skipped)
        return 0;
    return std::int64_t(it->second.skipped - it->second.excess);
}

void PictureDrops::reset()
{
    std::lock_guard lock(mutex_);
    for (auto& [key, rec] : inputs_) {
        rec.skipped = 0;
        rec.excess = 0;
    }
}

}  // namespace kvn
