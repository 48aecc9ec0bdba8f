#pragma once
// The sound steps the network inputs share: the first two planes of planar
// float sound as interleaved stereo, and a linear resampler of interleaved
// stereo to 48 kHz that keeps its place between blocks, so that blocks join
// without a gap or a repeated sample. Both reuse the caller's vector.
#include <cstddef>
#include <vector>

namespace kvn {

// Writes 2 x frames floats to `out`: left from `plane0`, right from
// `plane1` (or `plane0` again when there is one channel).
void interleaveStereo(const float* plane0, const float* plane1, int channels, std::size_t frames,
                      std::vector<float>& out);

struct StereoResampler {
    int rate = 0;           // input rate the position belongs to; 0 at first
    double position = 0;    // in input frames, relative to the next block
    float lastLeft = 0;     // the previous block's last frame
    float lastRight = 0;

    // `frames` interleaved stereo frames at `inputRate` to `out` at 48 kHz
    // (cleared first). 48000, or a rate of 0 or less, is copied unchanged;
    // a new rate starts again at the block's first frame.
    void process(const float* stereoFrames, std::size_t frames, int inputRate, std::vector<float>& out);
};

}  // namespace kvn
