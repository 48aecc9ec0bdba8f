#pragma once
// What a received video stream's chain counts: written by its receive and
// pacing threads, read by its owner's statistics on any thread. The guest
// calls publish them under these names, the meeting receivers under their
// own (VideoReceiver::Stats).
#include <atomic>
#include <cstdint>

namespace kvn::telemost {

struct VideoCounts {
    std::atomic<std::uint64_t> videoPackets{0};      // accepted by the payload types, duplicates included
    std::atomic<std::uint64_t> payloadBytes{0};      // their payload bytes (RTX restored)
    std::atomic<std::uint64_t> rtxPackets{0};        // retransmissions turned back into their packets
    std::atomic<std::uint64_t> recoveredPackets{0};  // arrived behind a higher number (filled a hole)
    std::atomic<std::uint64_t> gapsGivenUp{0};       // holes no longer waited for
    std::atomic<int> lossWaitMs{0};                  // the current wait for a missing packet
    std::atomic<std::uint64_t> tooLatePackets{0};    // arrived after their place was passed
    std::atomic<std::uint64_t> damagedFrames{0};     // pictures that arrived incomplete or broken
    std::atomic<std::uint64_t> framesDecoded{0};     // pictures decoded and waiting for their time
    std::atomic<std::uint64_t> framesShown{0};       // pictures handed to the owner
    std::atomic<std::uint64_t> framesLate{0};        // of them, more than 5 ms after their time
    std::atomic<std::uint64_t> framesDropped{0};     // pushed out of a full pacing queue
    std::atomic<int> playoutMs{0};                   // the current pacing delay
    std::atomic<std::uint64_t> pliSent{0};           // key-frame requests that went out
};

}  // namespace kvn::telemost
