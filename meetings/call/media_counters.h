#pragma once
// A call session's media counters: written by its threads, read by the
// statistics line and the call service's watchdog on the GUI thread.
#include <atomic>
#include <cstdint>

namespace kvn::call {

struct MediaCounters {
    std::atomic<std::uint64_t> videoPackets{0};
    std::atomic<std::uint64_t> framesDecoded{0};
    std::atomic<std::uint64_t> framesShown{0};
    std::atomic<std::uint64_t> framesLate{0};
    std::atomic<std::uint64_t> framesDropped{0};
    std::atomic<int> playoutMs{0};
    std::atomic<std::uint64_t> damagedFrames{0};
    std::atomic<std::uint64_t> pliSent{0};
    std::atomic<std::uint64_t> recoveredPackets{0};
    std::atomic<std::uint64_t> gapsGivenUp{0};
    std::atomic<int> lossWaitMs{0};
    std::atomic<std::uint64_t> tooLatePackets{0};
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
