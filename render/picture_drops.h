#pragma once
// Pictures of an input that arrived but were never shown: counted by the
// render thread once a frame, read by the Statistics window from any thread.
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace kvn {

struct FeedSnapshot;
struct FrameFeed;
struct FrameState;

class PictureDrops {
public:
    // Pictures a feed dropped from its queue this frame.
    struct Note {
        const FrameFeed* feed = nullptr;
        std::int64_t dropped = 0;
    };

    // Render thread: counts the frame's drops of every input with a steady
    // source against the pictures the frame shows (`shown`: the pictures
    // taken at render time, else the state's own); the frame's total.
    std::int64_t count(const FrameState& state, const std::map<std::string, FeedSnapshot>& shown,
                       const std::vector<Note>& notes, double frameRate);

    // Any thread.
    std::int64_t dropped(const std::string& key) const;
    // Every picture of the input that arrived and was never shown, also
    // those of a source running ahead of the output (which `dropped`
    // leaves out: they drop by design); reset never.
    std::int64_t passedOver(const std::string& key) const;
    // Drops not explained by a source running ahead of the output.
    std::int64_t timingDrops(const std::string& key) const;
    void reset();

private:
    struct Input {
        std::weak_ptr<FrameFeed> feed;  // the feed seen last
        bool counted = false;           // a feed was seen at all
        std::uint64_t lastCounter = 0;  // counter of the picture used last; 0 none
        std::uint64_t skipped = 0;
        std::int64_t backlog = 0;       // 0..1
        std::uint64_t excess = 0;       // part of skipped explained by a source running ahead
        std::weak_ptr<FrameFeed> passedFeed;  // the feed passedOver counts
        std::uint64_t shownCounter = 0; // counter of the picture shown last, whatever the source's rate
        std::uint64_t passed = 0;       // pictures never shown, whatever the source's rate
    };

    // Mutex held: the pictures passed over since the input's last frame.
    void countPassed(Input& input, const std::shared_ptr<FrameFeed>& feed, std::uint64_t counter, const Note* note);

    mutable std::mutex mutex_;
    std::map<std::string, Input> inputs_;
};

}  // namespace kvn
