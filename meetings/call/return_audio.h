#pragma once
// The return sound of a call: what its thread takes from the call's
// mix-minus tap for the media layer's Opus encoder
// (meetings/media/opus_encoder.h).
#include <memory>
#include <vector>

namespace kvn {
struct AudioTap;
class ReturnTapPass;
}

namespace kvn::call {

// The return path's pass over a call's tap (audio/return_tap.h): more than
// 200 ms waiting is first cut to its newest 40 ms.
std::unique_ptr<ReturnTapPass> makeReturnTapPass();
// Appends what waits in the tap to `pending` as interleaved stereo (the
// first channel twice for a one-channel tap). Audio consumer thread.
void drainReturnTap(AudioTap& tap, ReturnTapPass& pass, std::vector<float>& pending);

}  // namespace kvn::call
