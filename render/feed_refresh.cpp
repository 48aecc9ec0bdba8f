// The inputs' newest pictures taken from their feeds by the render thread:
// queued pictures at the start of every frame, and every feed's latest
// picture for flywheel frames. Render thread, holding no compositor mutex.
#include "render/flywheel.h"
#include "render/frame_context.h"

#include "sources/frame_feed.h"

#include <algorithm>

namespace kvn {

namespace {

constexpr double kAheadFactor = 1.03;  // a source this much faster than the output keeps nothing waiting

// The feed's latest picture in place of the entry's when the feed has a newer one.
bool takeLatest(FeedSnapshot& entry)
{
    std::lock_guard lock(entry.feed->mutex);
    const std::uint64_t counter = entry.feed->pictureId();
    if (counter == entry.counter)
        return false;
    entry.picture = entry.feed->latest;
    entry.counter = counter;
    return true;
}

}  // namespace

void FrameContext::takePictures(FramePacing pacing)
{
    taken_.clear();
    dropNotes_.clear();
    if (!state_)
        return;
    const auto refresh = [this](const std::string& key, const FeedSnapshot& entry) {
        FeedSnapshot copy = entry;
        if (takeLatest(copy))
            taken_[key] = std::move(copy);
    };
    for (const auto& [key, entry] : state_->feeds) {
        FrameFeed* feed = entry.feed.get();
        if (!feed || !feed->pending.load())
            continue;
        const bool taken = std::any_of(dropNotes_.begin(), dropNotes_.end(),
                                       [feed](const PictureDrops::Note& n) { return n.feed == feed; });
        if (!taken) {
            // A source running ahead shows its newest picture; one in step keeps one waiting.
            std::int64_t dropped = 0;
            feed->takeQueued(entry.measuredRate > settings_.frameRate * kAheadFactor ? 1 : 2, &dropped);
            dropNotes_.push_back({feed, entry.paused ? 0 : dropped});
        }
        if (!entry.paused)
            refresh(key, entry);
    }
    if (pacing != FramePacing::Genlock)
        return;
    // Paced by the genlock input: every input shows the picture that arrived with it.
    for (const auto& [key, entry] : state_->feeds)
        if (entry.feed && !entry.paused && !taken_.count(key))
            refresh(key, entry);
}

std::shared_ptr<const FrameState> refreshedState(const FrameState& state)
{
    auto copy = std::make_shared<FrameState>(state);
    for (auto& [key, entry] : copy->feeds) {
        if (!entry.feed || entry.paused)
            continue;
        entry.feed->runPull();  // a producer that makes pictures on request delivers one now
        takeLatest(entry);
    }
    return copy;
}

}  // namespace kvn
