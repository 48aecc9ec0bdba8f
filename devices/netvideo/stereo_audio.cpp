/*
 * Turns planar float sound into interleaved stereo and resamples it linearly to 48 kHz. The
 * resampler carries its place and the last frame from block to block, so one object must get the
 * blocks of one stream in order.
 */
#include "devices/netvideo/stereo_audio.h"

#include <cmath>

namespace kvn {

namespace {
constexpr int kOutputRate = 48000;
}

void interleaveStereo(const float* plane0, const float* plane1, int channels, std::size_t frames,
                      std::vector<float>& out)
{
    const float* right = channels >= 2 ? plane1 : plane0;
    out.resize(2 * frames);
    for (std::size_t i = 0; i < frames; ++i) {
        out[2 * i] = plane0[i];
        out[2 * i + 1] = right[i];
    }
}

void StereoResampler::process(const float* in, std::size_t frames, int inputRate, std::vector<float>& out)
{
    out.clear();
    if (frames == 0)
        return;
    if (inputRate == kOutputRate || inputRate <= 0) {
        out.assign(in, in + 2 * frames);
        return;
    }
    if (inputRate != rate) {
        rate = inputRate;
        position = 0;
        lastLeft = in[0];
        lastRight = in[1];
    }
    const double step = double(inputRate) / kOutputRate;
    out.reserve(std::size_t(double(frames) / step) * 2 + 4);
    // Interpolation needs the frame after the position, so the last frame is left for the next
    // block.
    const double end = double(frames) - 1;
    for (; position < end; position += step) {
        const double whole = std::floor(position);
        const auto i = static_cast<std::ptrdiff_t>(whole);
        const float t = float(position - whole);
        const float aLeft = i < 0 ? lastLeft : in[2 * i];
        const float aRight = i < 0 ? lastRight : in[2 * i + 1];
        const float bLeft = in[2 * (i + 1)];
        const float bRight = in[2 * (i + 1) + 1];
        out.push_back(aLeft + (bLeft - aLeft) * t);
        out.push_back(aRight + (bRight - aRight) * t);
    }
    // Two frames at 44100 (step 0.91875) give outputs at 0 and 0.91875; the next place, 1.8375,
    // becomes -0.1625. The next block then blends lastLeft with its own first frame, t being
    // 0.8375.
    position -= double(frames);
    lastLeft = in[2 * (frames - 1)];
    lastRight = in[2 * (frames - 1) + 1];
}

}  // namespace kvn
