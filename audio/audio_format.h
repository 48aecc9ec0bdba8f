#pragma once

namespace kvn {

// Sound inside the program: 48 kHz, 32-bit float, mixed in 10 ms blocks.
inline constexpr int kSampleRate = 48000;
inline constexpr int kBlockFrames = 480;
inline constexpr int kFramesPerMs = 48;

}  // namespace kvn
