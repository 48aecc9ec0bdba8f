#pragma once
// Generated test sound: tones and noise as planar stereo buffers at 48 kHz,
// processed in 480-frame blocks, and level measurements on the result.
#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>
#include <vector>

namespace kvn::test {

struct Stereo {
    std::vector<float> left, right;
    std::size_t frames() const { return left.size(); }
};

inline Stereo silence(std::size_t frames)
{
    return {std::vector<float>(frames, 0.0f), std::vector<float>(frames, 0.0f)};
}

inline Stereo sine(double freqHz, double amplitude, std::size_t frames)
{
    Stereo s = silence(frames);
    for (std::size_t i = 0; i < frames; ++i)
        s.left[i] = s.right[i] = float(amplitude * std::sin(2.0 * std::numbers::pi * freqHz * double(i) / 48000.0));
    return s;
}

// Gaussian white noise of the given RMS, independent on both channels.
inline Stereo noise(double rmsAmplitude, std::size_t frames, std::uint32_t seed = 7)
{
    std::mt19937 random(seed);
    std::normal_distribution<float> gauss(0.0f, float(rmsAmplitude));
    Stereo s = silence(frames);
    for (std::size_t i = 0; i < frames; ++i) {
        s.left[i] = gauss(random);
        s.right[i] = gauss(random);
    }
    return s;
}

inline Stereo mixed(const Stereo& a, const Stereo& b)
{
    Stereo s = a;
    for (std::size_t i = 0; i < s.frames(); ++i) {
        s.left[i] += b.left[i];
        s.right[i] += b.right[i];
    }
    return s;
}

// Calls fn(left, right, frames) on consecutive blocks of 480 frames (the last
// one may be shorter).
template <class Fn>
void inBlocks(Stereo& s, Fn fn, std::size_t block = 480)
{
    for (std::size_t at = 0; at < s.frames(); at += block)
        fn(s.left.data() + at, s.right.data() + at, int(std::min(block, s.frames() - at)));
}

inline double rms(const std::vector<float>& x, std::size_t from, std::size_t to)
{
    double sum = 0.0;
    for (std::size_t i = from; i < to; ++i)
        sum += double(x[i]) * x[i];
    return std::sqrt(sum / double(to - from));
}

inline double dB(double ratio)
{
    return 20.0 * std::log10(ratio);
}

// Level change in dB between input and output over the frames [from, to).
inline double gainDb(const Stereo& in, const Stereo& out, std::size_t from, std::size_t to)
{
    return dB(rms(out.left, from, to) / rms(in.left, from, to));
}

inline double peak(const std::vector<float>& x, std::size_t from, std::size_t to)
{
    double p = 0.0;
    for (std::size_t i = from; i < to; ++i)
        p = std::max(p, double(std::fabs(x[i])));
    return p;
}

inline bool allFinite(const Stereo& s)
{
    for (std::size_t i = 0; i < s.frames(); ++i)
        if (!std::isfinite(s.left[i]) || !std::isfinite(s.right[i]))
            return false;
    return true;
}

}  // namespace kvn::test
