// Offline checks: a generated programme of tones and hiss at 48 kHz (what a
// test WAV file would hold) runs through the strip's processors in 480-frame
// blocks, and the response measured on the output is compared with the design.
#include "audio/compressor.h"
#include "audio/denoiser.h"
#include "audio/equaliser.h"
#include "audio/gate.h"

#include "test_signals.h"

#include <gtest/gtest.h>

#include <memory>

namespace kvn {
namespace {

constexpr std::size_t kRate = 48000;

std::size_t at(double seconds)
{
    return std::size_t(seconds * double(kRate));
}

// Places a tone of `peakDb` between two times of a programme.
void addTone(test::Stereo& programme, double freqHz, double peakDb, double fromS, double toS)
{
    const test::Stereo tone = test::sine(freqHz, std::pow(10.0, peakDb / 20.0), at(toS) - at(fromS));
    for (std::size_t i = 0; i < tone.frames(); ++i) {
        programme.left[at(fromS) + i] += tone.left[i];
        programme.right[at(fromS) + i] += tone.right[i];
    }
}

// The level of a steady tone as its peak in dB, measured through its RMS so
// that hiss riding on it does not count.
double toneDb(const test::Stereo& s, double fromS, double toS, std::size_t latency = 0)
{
    return test::dB(test::rms(s.left, at(fromS) + latency, at(toS) + latency) * std::sqrt(2.0));
}

EqSettings lowCut(double freq, int slope)
{
    EqBand band;
    band.type = "LowCut";
    band.freq = freq;
    band.q = 0.7071;
    band.slope = slope;
    EqSettings eq;
    eq.enabled = true;
    eq.bands = {band};
    return eq;
}

// A compressor with a mean-square detector, on which a sine reads at its
// peak level.
CompressorSettings busCompressor(double threshold, double ratio, double knee)
{
    return {.enabled = true, .threshold = threshold, .ratio = ratio, .knee = knee, .attack = 5, .release = 50,
            .style = "Bus"};
}

// The dynamics and noise stages of one strip, in the mixer's order.
struct Strip {
    Denoiser denoiser;
    EqProcessor eq;
    Gate gate;
    Compressor compressor;
    double denoise = 0.0;

    void run(test::Stereo& s)
    {
        test::inBlocks(s, [&](float* l, float* r, int n) {
            denoiser.process(l, r, n, denoise, 0.0);
            eq.process(l, r, n);
            gate.process(l, r, n, nullptr);
            compressor.process(l, r, n, nullptr);
        });
    }
};

}  // namespace

TEST(OfflineResponse, LowCutIsThreeDecibelsDownAtItsCorner)
{
    for (int slope : {12, 24, 48}) {
        const EqSettings settings = lowCut(100, slope);
        test::Stereo programme = test::silence(at(5));
        const double tones[] = {50, 100, 200, 1000, 5000};
        for (int i = 0; i < 5; ++i)
            addTone(programme, tones[i], -12, i, i + 1);
        auto strip = std::make_unique<Strip>();
        strip->eq.configure(settings);
        strip->run(programme);
        for (int i = 0; i < 5; ++i) {
            const double measured = toneDb(programme, i + 0.5, i + 1.0) + 12;
            EXPECT_NEAR(measured, eqBandResponseDb(settings.bands[0], tones[i]), 0.05) << slope << " " << tones[i];
        }
        EXPECT_NEAR(toneDb(programme, 1.5, 2.0) + 12, -3.01, 0.05) << slope;
        EXPECT_NEAR(toneDb(programme, 3.5, 4.0) + 12, 0.0, 0.05) << slope;
    }
}

TEST(OfflineResponse, GateShutsHissBetweenTonesByItsRange)
{
    test::Stereo programme = test::noise(0.001, at(3), 3);  // −60 dBFS RMS hiss
    const test::Stereo hiss = programme;
    addTone(programme, 440, -12, 0, 1);
    addTone(programme, 440, -12, 2, 3);
    auto strip = std::make_unique<Strip>();
    strip->gate.settings = {true, -40, 30, 1, 50, 20};
    strip->run(programme);

    EXPECT_NEAR(toneDb(programme, 0.1, 1.0), -12, 0.05);  // open: untouched
    EXPECT_NEAR(test::dB(test::rms(programme.left, at(1.5), at(2.0)) / test::rms(hiss.left, at(1.5), at(2.0))), -30,
                0.1);
    EXPECT_NEAR(toneDb(programme, 2.01, 2.5), -12, 0.05);  // opens again within 10 ms
}

TEST(OfflineResponse, CompressorLevelsTonesOnItsCurve)
{
    const CompressorSettings settings = busCompressor(-20, 4, 6);
    const double levels[] = {-30, -22, -20, -18, -10, 0};
    test::Stereo programme = test::silence(at(6));
    for (int i = 0; i < 6; ++i)
        addTone(programme, 1000, levels[i], i, i + 1);
    auto strip = std::make_unique<Strip>();
    strip->compressor.configure(settings);
    strip->run(programme);
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(toneDb(programme, i + 0.6, i + 1.0), compressorCurve(settings, levels[i]), 0.1) << levels[i];
}

// The whole chain on one programme: hiss throughout, a 1 kHz phrase and a
// 60 Hz hum later on. Expected levels come from the design functions.
TEST(OfflineResponse, WholeStripChain)
{
    test::Stereo programme = test::noise(0.001, at(8), 4);
    const test::Stereo hiss = programme;
    addTone(programme, 1000, -10, 3.0, 3.5);
    addTone(programme, 60, -10, 6.0, 6.8);

    auto strip = std::make_unique<Strip>();
    strip->denoise = 1.0;
    const EqSettings eq = lowCut(100, 24);
    strip->eq.configure(eq);
    strip->gate.settings = {true, -45, 20, 1, 20, 50};
    const CompressorSettings compressor = busCompressor(-20, 4, 0);
    strip->compressor.configure(compressor);
    strip->run(programme);

    const std::size_t latency = Denoiser::kLatencyFrames;
    EXPECT_TRUE(test::allFinite(programme));
    EXPECT_LT(test::peak(programme.left, 0, latency), 1e-6);
    // Hiss alone: the suppressor's reduction plus the gate's 20 dB.
    EXPECT_LT(test::dB(test::rms(programme.left, at(2.0) + latency, at(2.9) + latency)
                       / test::rms(hiss.left, at(2.0), at(2.9))),
              -30.0);
    // The phrase passes the suppressor (it is new) and the low cut, and is compressed.
    EXPECT_NEAR(toneDb(programme, 3.2, 3.5, latency), compressorCurve(compressor, -10 + eqBandResponseDb(eq.bands[0], 1000)),
                0.5);
    // The hum is cut by the low cut and stays below the compressor's threshold.
    EXPECT_NEAR(toneDb(programme, 6.3, 6.8, latency), -10 + eqBandResponseDb(eq.bands[0], 60), 0.5);
}

}  // namespace kvn
