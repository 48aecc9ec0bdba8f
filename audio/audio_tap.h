#pragma once
#include "audio/audio_ring.h"

#include <string>

namespace kvn {

// A named copy of a mix that the audio mix thread appends one block to every
// 10 ms and exactly one consumer thread reads. The name selects what the tap
// carries; a consumer that wants to start "from now" calls
// ring.discardWaiting() once before its first read.
struct AudioTap {
    static constexpr std::uint64_t kFrames = 96000;  // 2 s at 48 kHz

    AudioTap(std::string source, int channels);

    const std::string source;
    AudioRing ring;
    const int channels;  // the ring's channel count (at least 1)
};

}  // namespace kvn
