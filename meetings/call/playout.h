#pragma once
// When each decoded picture is shown: at its media time plus the fastest
// transit of the last 5 s plus a delay that follows the jitter (8 to
// 250 ms), and at once when that lies more than 400 ms ahead or the
// sender's clock jumped. The queue keeps at most 30 pictures by due time.
// Times are steady-clock microseconds.
#include "sources/source.h"

#include <cstdint>
#include <deque>

namespace kvn::call {

class PlayoutScheduler {
public:
    // The due time of a picture of media time `mediaUs` decoded at `nowUs`.
    std::int64_t schedule(std::int64_t mediaUs, std::int64_t nowUs);
    int playoutMs() const { return playoutMs_; }

private:
    struct Transit {
        std::int64_t mediaUs;
        std::int64_t offsetUs;
    };
    std::deque<Transit> window_;
    std::int64_t lastMediaUs_ = 0;
    double jitterUs_ = 20000.0;
    int playoutMs_ = 0;
};

struct ScheduledPicture {
    std::int64_t dueUs = 0;
    FramePtr picture;
};

class PlayoutQueue {
public:
    static constexpr std::size_t kMaxPictures = 30;
    // Inserted after the last picture due no later; true when the oldest was pushed out.
    bool insert(ScheduledPicture scheduled);
    bool empty() const { return pictures_.empty(); }
    std::size_t size() const { return pictures_.size(); }
    const ScheduledPicture& front() const { return pictures_.front(); }
    ScheduledPicture take();

private:
    std::deque<ScheduledPicture> pictures_;
};

}  // namespace kvn::call
