#pragma once
// A call session's media counters: written by its threads, read by the
// statistics line and the call service's watchdog on the GUI thread. The
// received video's are those of the shared receive chain.
#include "meetings/media/video_counts.h"

#include <atomic>
#include <cstdint>

namespace kvn::call {

struct MediaCounters : telemost::VideoCounts {
    std::atomic<std::uint64_t> audioPackets{0};
    // The return feed's (its encoder and sender fill them).
    std::atomic<std::uint64_t> videoFramesSent{0};
    std::atomic<std::uint64_t> videoBytesSent{0};
    std::atomic<std::uint64_t> picturesOffered{0};
    std::atomic<int> encoderWidth{0};
    std::atomic<int> encoderHeight{0};
    std::atomic<int> encoderKbps{0};
    std::atomic<int> lossPercent{0};
    std::atomic<std::uint64_t> audioPacketsSent{0};
    std::atomic<std::uint64_t> pliReceived{0};
};

}  // namespace kvn::call
