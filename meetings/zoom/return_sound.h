#pragma once
// The return sound's passes over its mix-minus tap (48 kHz interleaved
// stereo float): at most about 100 ms kept waiting, sent in blocks of at
// most 20 ms as signed 16-bit. The return-sound thread's; no allocation
// after the buffers are made.
#include "audio/return_tap.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kvn {
class AudioRing;
}

namespace kvn::zoom {

// The tap the return sound is read from: kvn::returnTapName of the Zoom
// inputs' keys (audio/return_tap.h).

// round(x × 32767) to the nearest integer, clamped to −32768 … 32767.
void toSigned16(const float* in, std::int16_t* out, std::size_t samples);

class ReturnSoundPass {
public:
    using Send = std::function<void(const std::int16_t* samples, std::size_t frames)>;

    ReturnSoundPass();
    ~ReturnSoundPass();
    ReturnSoundPass(const ReturnSoundPass&) = delete;
    ReturnSoundPass& operator=(const ReturnSoundPass&) = delete;

    // One pass over the ring (its one reader): a backlog over 4800 frames
    // skips to the newest 1920, then a block of what waits, at most 960,
    // is sent, again while a whole 960 came.
    void run(AudioRing& ring, const Send& send);

private:
    ReturnTapPass pass_;
    std::unique_ptr<std::int16_t[]> samples_;
};

}  // namespace kvn::zoom
