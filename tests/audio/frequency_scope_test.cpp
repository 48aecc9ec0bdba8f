/*
 * Checks the FFT against a directly summed Fourier transform and a round trip, then the decibel
 * levels the spectrum scope builds from pushed stereo blocks. Random input comes from fixed seeds,
 * so failures repeat. The scope tests depend on order: each read of the levels also advances their
 * smoothing, so the expected values follow from the number of reads as well as from the frames
 * pushed.
 */
#include "audio/fft.h"
#include "audio/frequency_scope.h"

#include "test_signals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <complex>
#include <limits>
#include <numbers>
#include <random>

namespace kvn {
namespace {

std::vector<std::complex<float>> randomVector(std::size_t n, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);
    std::vector<std::complex<float>> v(n);
    for (auto& x : v)
        x = {uniform(random), uniform(random)};
    return v;
}

// Sums the definition in double precision, so its own rounding stays far below that of the float
// transform under test. The phase repeats every n steps, so k * t is reduced modulo n to keep the
// angle within one turn.
std::vector<std::complex<double>> naiveDft(const std::vector<std::complex<float>>& x)
{
    const std::size_t n = x.size();
    std::vector<std::complex<double>> out(n);
    for (std::size_t k = 0; k < n; ++k)
        for (std::size_t t = 0; t < n; ++t)
            out[k] += std::complex<double>(x[t]) * std::polar(1.0, -2.0 * std::numbers::pi * double(k * t % n) / double(n));
    return out;
}

void pushAll(SpectrumScope& scope, test::Stereo& s)
{
    test::inBlocks(s, [&](float* l, float* r, int n) { scope.push(l, r, n); });
}

}  // namespace

TEST(Fft, MatchesTheDefinition)
{
    for (std::size_t n : {1u, 2u, 8u, 64u, 1024u}) {
        std::vector<std::complex<float>> x = randomVector(n, unsigned(n));
        const std::vector<std::complex<double>> expected = naiveDft(x);
        ASSERT_TRUE(fft(x));
        double worst = 0.0;
        for (std::size_t k = 0; k < n; ++k)
            worst = std::max(worst, std::abs(std::complex<double>(x[k]) - expected[k]));
        // The bound grows with the length, because each bin sums n values: about 0.002 at 1024.
        EXPECT_LT(worst, 2e-6 * double(n)) << n;
    }
}

TEST(Fft, InverseRoundTripsAndOtherLengthsAreRefused)
{
    const std::vector<std::complex<float>> original = randomVector(4096, 3);
    std::vector<std::complex<float>> x = original;
    ASSERT_TRUE(fft(x.data(), x.size()));
    ASSERT_TRUE(inverseFft(x.data(), x.size()));
    for (std::size_t i = 0; i < x.size(); ++i)
        ASSERT_LT(std::abs(x[i] - original[i]), 1e-5f) << i;

    for (std::size_t n : {0u, 3u, 12u, 1000u}) {
        std::vector<std::complex<float>> odd = randomVector(n, 1);
        const auto before = odd;
        EXPECT_FALSE(fft(odd)) << n;
        EXPECT_EQ(odd, before);
    }
}

TEST(SpectrumScope, FirstReadStartsFromMinus120)
{
    SpectrumScope scope;
    const std::vector<float> levels = scope.spectrumDb();
    ASSERT_EQ(levels.size(), 2048u);
    // Silence (−180 dB) pulls the start value of −120 dB 15 % of the way down.
    for (float level : levels)
        ASSERT_FLOAT_EQ(level, -129.0f);
}

TEST(SpectrumScope, FullScaleToneReadsZeroDbNearItsBinThenFallsBack)
{
    SpectrumScope scope;
    test::Stereo tone = test::sine(1000, 1.0, 4800);
    pushAll(scope, tone);
    // One read is enough to reach 0 dB from −120 dB, so a rising level is taken over at once; with
    // the 0.85 smoothing it would only be near −102 dB.
    const std::vector<float> levels = scope.spectrumDb();
    const auto loudest = std::max_element(levels.begin(), levels.end());
    EXPECT_EQ(loudest - levels.begin(), 85);  // 1000 Hz / 11.72 Hz per bin
    EXPECT_NEAR(*loudest, 0.0f, 1.0f);
    for (int bin : {10, 40, 200, 1000, 2000})
        EXPECT_LT(levels[bin], -60.0f) << bin;

    // Left and right are averaged: opposite channels cancel out.
    test::Stereo cancel = test::sine(1000, 1.0, 4800);
    for (float& x : cancel.right)
        x = -x;
    cancel.left[7] = std::numeric_limits<float>::quiet_NaN();
    pushAll(scope, cancel);
    // From about 0 dB the three reads give roughly −27, −49.95 and −69.46 dB. The NaN pushed above
    // must not disturb this fall.
    float expected = levels[85];
    for (int read = 0; read < 3; ++read) {
        expected = 0.85f * expected + 0.15f * -180.0f;
        EXPECT_NEAR(scope.spectrumDb()[85], expected, 1e-3f) << read;
    }
}

}  // namespace kvn
