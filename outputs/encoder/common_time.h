#pragma once
// Packets of a growing file go to the muxer in time order and only up to
// the time every track has reached, so that each flush (an MP4 fragment, a
// Matroska cluster) ends picture and sound within a packet of each other:
// the video encoder holds its pictures a few frames while the sound's
// packets come at once, and a file cut after a flush would otherwise hold
// up to that much more sound than picture. A track that sends nothing for
// kCommonTimeStallUs no longer holds the others back. Writer thread.
#include <algorithm>
#include <cstdint>
#include <deque>
#include <limits>
#include <utility>
#include <vector>

namespace kvn::enc {

inline constexpr std::int64_t kCommonTimeStallUs = 2'000'000;

template <typename Packet>
class CommonTime {
public:
    explicit CommonTime(int tracks) : tracks_(std::size_t(std::max(tracks, 1))) {}

    // A packet of `track` spanning `startUs` to `endUs` (any clock common to
    // the tracks).
    void push(int track, std::int64_t startUs, std::int64_t endUs, Packet packet)
    {
        Track& t = tracks_[std::size_t(std::clamp(track, 0, int(tracks_.size()) - 1))];
        t.reachedUs = std::max({t.reachedUs, startUs, endUs});
        t.waiting.push_back(Held{startUs, std::move(packet)});
        newestUs_ = std::max({newestUs_, startUs, endUs});
    }

    // The oldest packet that starts no later than every track reached (or
    // that a stalled track holds back), into `out`; false when none may go yet.
    bool popReady(Packet& out) { return pop(out, false); }
    // The oldest packet whatever the tracks reached (the file's end).
    bool popAny(Packet& out) { return pop(out, true); }

    // The time every track has reached; the lowest value before each has a packet.
    std::int64_t commonUs() const
    {
        std::int64_t common = std::numeric_limits<std::int64_t>::max();
        for (const Track& t : tracks_)
            common = std::min(common, t.reachedUs);
        return common;
    }

private:
    struct Held {
        std::int64_t startUs;
        Packet packet;
    };
    struct Track {
        std::int64_t reachedUs = std::numeric_limits<std::int64_t>::min();
        std::deque<Held> waiting;
    };

    bool pop(Packet& out, bool any)
    {
        Track* oldest = nullptr;
        for (Track& t : tracks_)
            if (!t.waiting.empty() && (!oldest || t.waiting.front().startUs < oldest->waiting.front().startUs))
                oldest = &t;
        if (!oldest)
            return false;
        const std::int64_t start = oldest->waiting.front().startUs;
        if (!any && start > commonUs() && newestUs_ - start < kCommonTimeStallUs)
            return false;
        out = std::move(oldest->waiting.front().packet);
        oldest->waiting.pop_front();
        return true;
    }

    std::vector<Track> tracks_;
    std::int64_t newestUs_ = std::numeric_limits<std::int64_t>::min();
};

}  // namespace kvn::enc
