/*
 * Designs the filter sections of equaliser bands and runs them on stereo blocks. A band type, as
 * text or enum, becomes five coefficients already divided by a0; runSection applies them while the
 * caller's SectionState carries the recursion from block to block. The design functions keep no
 * state, so coefficients can be replaced between blocks while the running memory stays.
 * sectionMagnitude evaluates the response of the same coefficients without any audio.
 */
#include "audio/biquad.h"

#include "audio/finite_samples.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

namespace kvn {
namespace {

constexpr struct {
    std::string_view text;
    BandType type;
} kBandTypes[] = {
    {"Bell", BandType::Bell},       {"LowShelf", BandType::LowShelf}, {"HighShelf", BandType::HighShelf},
    {"TiltShelf", BandType::TiltShelf}, {"LowCut", BandType::LowCut}, {"HighCut", BandType::HighCut},
    {"Notch", BandType::Notch},     {"BandPass", BandType::BandPass},
};

constexpr double kMinQ = 0.025;
constexpr double kMinFrequency = 10.0;
constexpr double kMaxFrequencyShare = 0.49;
constexpr double kDenormalFloor = 1e-20;

// a0 must not be 0. It is dropped from the result because runSection and sectionMagnitude take it
// as 1.
BiquadSection normalised(double b0, double b1, double b2, double a0, double a1, double a2)
{
    return {b0 / a0, b1 / a0, b2 / a0, a1 / a0, a2 / a0};
}

// A NaN or infinity would otherwise circulate in the recursion for good, and a decaying tail would
// sink into denormals, which many processors handle slowly.
double settledState(double s)
{
    if (!std::isfinite(s) || std::fabs(s) < kDenormalFloor)
        return 0.0;
    return s;
}

}  // namespace

BandType bandTypeFromText(std::string_view type)
{
    for (const auto& entry : kBandTypes)
        if (entry.text == type)
            return entry.type;
    return BandType::Unity;
}

// The upper limit keeps w0 below pi and the tangent in firstOrderCut below its pole: at 48000 Hz,
// 30000 becomes 23520.
double designFrequency(double freq, double sampleRate)
{
    const double top = kMaxFrequencyShare * sampleRate;
    if (freq > top)
        return top;
    if (freq < kMinFrequency)
        return kMinFrequency;
    return freq;
}

BiquadSection biquadFor(std::string_view type, double freq, double gainDb, double q, double sampleRate)
{
    return biquadFor(bandTypeFromText(type), freq, gainDb, q, sampleRate);
}

BiquadSection biquadFor(BandType type, double freq, double gainDb, double q, double sampleRate)
{
    const double f = designFrequency(freq, sampleRate);
    const double w0 = 2.0 * std::numbers::pi * f / sampleRate;
    const double cosw = std::cos(w0);
    // The floor on q keeps the division finite for a q of 0 or below.
    const double alpha = std::sin(w0) / (2.0 * std::max(q, kMinQ));
    // A is the square root of the linear gain. The bell reaches A * A at its centre, so +12 dB
    // gives an A of about 1.995 and a peak of about 3.98.
    const double A = std::pow(10.0, gainDb / 40.0);
    const double s = 2.0 * std::sqrt(A) * alpha;

    switch (type) {
    case BandType::Bell:
        return normalised(1 + alpha * A, -2 * cosw, 1 - alpha * A, 1 + alpha / A, -2 * cosw, 1 - alpha / A);
    case BandType::LowShelf:
        return normalised(A * ((A + 1) - (A - 1) * cosw + s), 2 * A * ((A - 1) - (A + 1) * cosw),
                          A * ((A + 1) - (A - 1) * cosw - s), (A + 1) + (A - 1) * cosw + s,
                          -2 * ((A - 1) + (A + 1) * cosw), (A + 1) + (A - 1) * cosw - s);
    case BandType::HighShelf:
        return normalised(A * ((A + 1) + (A - 1) * cosw + s), -2 * A * ((A - 1) + (A + 1) * cosw),
                          A * ((A + 1) + (A - 1) * cosw - s), (A + 1) - (A - 1) * cosw + s,
                          2 * ((A - 1) - (A + 1) * cosw), (A + 1) - (A - 1) * cosw - s);
    case BandType::HighCut:
        return normalised((1 - cosw) / 2, 1 - cosw, (1 - cosw) / 2, 1 + alpha, -2 * cosw, 1 - alpha);
    case BandType::LowCut:
        return normalised((1 + cosw) / 2, -(1 + cosw), (1 + cosw) / 2, 1 + alpha, -2 * cosw, 1 - alpha);
    case BandType::Notch:
        return normalised(1, -2 * cosw, 1, 1 + alpha, -2 * cosw, 1 - alpha);
    case BandType::BandPass:
        return normalised(alpha, 0, -alpha, 1 + alpha, -2 * cosw, 1 - alpha);
    case BandType::TiltShelf:  // two sections: built by the band design
    case BandType::Unity:
        break;
    }
    // The default section has b0 = 1 and zeros elsewhere, so a tilt shelf sent here leaves the
    // sound unchanged.
    return {};
}

BiquadSection firstOrderCut(bool lowCut, double freq, double sampleRate)
{
    const double f = designFrequency(freq, sampleRate);
    // The tangent makes up for the frequency warping of the bilinear transform, so the -3 dB point
    // falls on f. At a quarter of the sample rate K is 1 and a1 is 0.
    const double K = std::tan(std::numbers::pi * f / sampleRate);
    const double a1 = (K - 1) / (K + 1);
    if (lowCut)
        return {1 / (K + 1), -1 / (K + 1), 0.0, a1, 0.0};
    return {K / (K + 1), K / (K + 1), 0.0, a1, 0.0};
}

double sectionMagnitude(const BiquadSection& c, double freqHz, double sampleRate)
{
    const double w = 2.0 * std::numbers::pi * freqHz / sampleRate;
    const std::complex<double> z1 = std::polar(1.0, -w);
    const std::complex<double> z2 = z1 * z1;
    const std::complex<double> numerator = c.b0 + c.b1 * z1 + c.b2 * z2;
    const std::complex<double> denominator = 1.0 + c.a1 * z1 + c.a2 * z2;
    return std::abs(numerator / denominator);
}

void runSection(const BiquadSection& c, SectionState& state, float* left, float* right, int frames)
{
    double s1l = state.s1Left, s2l = state.s2Left, s1r = state.s1Right, s2r = state.s2Right;
    // Both channels in one pass: two independent recursions keep the
    // floating-point units busy.
    for (int i = 0; i < frames; ++i) {
        const double xl = finiteOr0(left[i]);
        const double xr = finiteOr0(right[i]);
        const double yl = c.b0 * xl + s1l;
        const double yr = c.b0 * xr + s1r;
        // s1 needs the s2 of the previous frame, so s2 may only be updated after it.
        s1l = c.b1 * xl - c.a1 * yl + s2l;
        s1r = c.b1 * xr - c.a1 * yr + s2r;
        s2l = c.b2 * xl - c.a2 * yl;
        s2r = c.b2 * xr - c.a2 * yr;
        left[i] = toFiniteFloat(yl);
        right[i] = toFiniteFloat(yr);
    }
    // Settling once per block keeps these tests out of the sample loop; a state that overflows
    // stays so until here, and the next block starts it from 0.
    state.s1Left = settledState(s1l);
    state.s2Left = settledState(s2l);
    state.s1Right = settledState(s1r);
    state.s2Right = settledState(s2r);
}

}  // namespace kvn
