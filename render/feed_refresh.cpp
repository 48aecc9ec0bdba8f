// The inputs' newest pictures taken from their feeds by the render thread:
// queued pictures at the start of every frame, and every feed's latest
// picture for flywheel frames. Render thread, holding no compositor mutex.
#include "render/flywheel.h"
#include "render/frame_context.h"

#include "sources/frame_feed.h"

#include <algorithm>

namespace kvn {

namespace {

// A frame takes the older of a queued feed's two newest pictures: one waits,
// so that a picture arriving just after the frame began is shown by the
// next rather than dropped. The same whatever the source's rate: a source
// running ahead that showed its newest would reach the frames a picture
// earlier than one in step, and a rate measured either side of the
// output's would move its pictures by a frame.
constexpr std::size_t kKeptWaiting = 2;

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
            std::int64_t dropped = 0;
            feed->takeQueued(kKeptWaiting, &dropped);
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
