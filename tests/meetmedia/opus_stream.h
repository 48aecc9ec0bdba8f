#pragma once
// Opus RTP for the audio tests: a sine encoded by libopus (through
// FFmpeg) in 20 ms frames, as RTP packets of payload type 111.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace kvn::telemost::test {

// `frames` 20 ms packets of a stereo sine of `hz` at `amplitude`;
// empty when there is no Opus encoder.
std::vector<std::vector<uint8_t>> opusPackets(int frames, double hz, double amplitude, uint32_t ssrc = 0xA0D10);

// The frequency of interleaved stereo sound (its left channel) from its
// zero crossings.
double toneHz(const std::vector<float>& samples, int rate = 48000);

}  // namespace kvn::telemost::test
