/*
 * Fixes how much audio a return pass lets wait, and copies what the pass reads onto the caller's
 * buffer.
 */
#include "meetings/call/return_audio.h"

#include "audio/audio_tap.h"
#include "audio/return_tap.h"

namespace kvn::call {

namespace {

constexpr std::size_t kMostWaiting = 9600;  // 200 ms
constexpr std::size_t kKeptWaiting = 1920;  // 40 ms

}  // namespace

std::unique_ptr<ReturnTapPass> makeReturnTapPass() { return std::make_unique<ReturnTapPass>(kMostWaiting, kKeptWaiting); }

void drainReturnTap(AudioTap& tap, ReturnTapPass& pass, std::vector<float>& pending)
{
    pass.run(tap.ring, [&](const float* samples, std::size_t frames) {
        // Each frame is two floats, and earlier pending samples stay in front.
        pending.insert(pending.end(), samples, samples + 2 * frames);
    });
}

}  // namespace kvn::call
