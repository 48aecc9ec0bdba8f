#include "audio/equaliser.h"

#include "test_signals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

namespace kvn {
namespace {

EqBand band(const char* type, double freq, double gain = 0.0, double q = 0.7071, int slope = 12)
{
    EqBand b;
    b.type = type;
    b.freq = freq;
    b.gain = gain;
    b.q = q;
    b.slope = slope;
    return b;
}

EqSettings eqOf(std::vector<EqBand> bands, double outputGain = 0.0)
{
    EqSettings p;
    p.enabled = true;
    p.outputGain = outputGain;
    p.bands = std::move(bands);
    return p;
}

// Level of a steady tone after the equaliser, in dB relative to the input.
double measuredDb(const EqSettings& settings, double freqHz)
{
    EqProcessor eq;
    eq.configure(settings);
    test::Stereo in = test::sine(freqHz, 0.25, 48000);
    test::Stereo out = in;
    test::inBlocks(out, [&](float* l, float* r, int n) { eq.process(l, r, n); });
    return test::gainDb(in, out, 24000, 48000);
}

}  // namespace

TEST(Biquad, FlatBellAndQFloor)
{
    const BiquadSection flat = biquadFor("Bell", 1000, 0, 1.0, 48000);
    EXPECT_NEAR(flat.b1, flat.a1, 1e-15);
    EXPECT_NEAR(flat.b2, flat.a2, 1e-15);
    EXPECT_NEAR(flat.b0, 1.0, 1e-15);

    // q 0 is designed with Q 0.025: alpha = sin w0 / 0.05.
    const BiquadSection wide = biquadFor("BandPass", 1000, 0, 0.0, 48000);
    const double w0 = 2 * std::numbers::pi * 1000 / 48000;
    const double alpha = std::sin(w0) / 0.05;
    EXPECT_NEAR(wide.b0, alpha / (1 + alpha), 1e-12);
    EXPECT_EQ(biquadFor("BandPass", 1000, 0, -3.0, 48000).b0, wide.b0);
}

TEST(Biquad, DesignFrequencyIsLimited)
{
    EXPECT_EQ(designFrequency(30000, 48000), 23520.0);
    EXPECT_EQ(designFrequency(5, 48000), 10.0);
    EXPECT_EQ(designFrequency(440, 48000), 440.0);
    const BiquadSection high = biquadFor("HighShelf", 30000, 3, 1, 48000);
    const BiquadSection top = biquadFor("HighShelf", 23520, 3, 1, 48000);
    EXPECT_EQ(high.b0, top.b0);
    EXPECT_EQ(high.a2, top.a2);
    const BiquadSection low = firstOrderCut(true, 5, 48000);
    EXPECT_EQ(low.b0, firstOrderCut(true, 10, 48000).b0);
}

TEST(Biquad, FirstOrderCutFormulas)
{
    const double K = std::tan(std::numbers::pi * 1000 / 48000);
    const BiquadSection lc = firstOrderCut(true, 1000, 48000);
    EXPECT_NEAR(lc.b0, 1 / (K + 1), 1e-15);
    EXPECT_NEAR(lc.b1, -1 / (K + 1), 1e-15);
    EXPECT_NEAR(lc.a1, (K - 1) / (K + 1), 1e-15);
    EXPECT_EQ(lc.b2, 0.0);
    EXPECT_EQ(lc.a2, 0.0);
    const BiquadSection hc = firstOrderCut(false, 1000, 48000);
    EXPECT_NEAR(hc.b0, K / (K + 1), 1e-15);
    EXPECT_EQ(hc.b0, hc.b1);
}

// Every cut slope with q 0.7071 is a Butterworth response: −3 dB at its
// corner; the section count follows the slope; unlisted slopes are one
// section with the band's own q.
TEST(EqBandDesign, CutSlopes)
{
    struct Case {
        int slope;
        int sections;
        double dbPerOctaveBelow;  // roughly, one octave away from the corner
    };
    const Case cases[] = {{6, 1, 6}, {12, 1, 12}, {18, 2, 18}, {24, 2, 24},
                          {36, 3, 36}, {48, 4, 48}, {30, 1, 12}};
    for (const Case& c : cases) {
        for (const char* type : {"LowCut", "HighCut"}) {
            const EqBand b = band(type, 1000, 0, 0.7071, c.slope);
            BandFilter f;
            f.design(b, 48000);
            EXPECT_EQ(f.sectionCount, c.sections) << type << " " << c.slope;
            EXPECT_NEAR(eqBandResponseDb(b, 1000), -3.01, 0.02) << type << " " << c.slope;
            const double away = type[0] == 'L' ? 250.0 : 4000.0;  // two octaves into the stop band
            EXPECT_NEAR(eqBandResponseDb(b, away), -2 * c.dbPerOctaveBelow, c.dbPerOctaveBelow * 0.12 + 0.5)
                << type << " " << c.slope;
        }
    }
    // Slope 30 keeps the band's q: a resonant q peaks above 0 dB.
    EXPECT_GT(eqBandResponseDb(band("LowCut", 1000, 0, 4.0, 30), 1000), 10.0);
}

TEST(EqBandDesign, ShapesOfTheOtherTypes)
{
    EXPECT_NEAR(eqBandResponseDb(band("Bell", 1000, 6, 1), 1000), 6.0, 1e-9);
    EXPECT_NEAR(eqBandResponseDb(band("Bell", 1000, 6, 1), 50), 0.0, 0.05);
    EXPECT_NEAR(eqBandResponseDb(band("LowShelf", 200, -9, 0.7071), 20), -9.0, 0.1);
    EXPECT_NEAR(eqBandResponseDb(band("HighShelf", 2000, 4, 0.7071), 20000), 4.0, 0.1);
    EXPECT_NEAR(eqBandResponseDb(band("BandPass", 1000, 12, 2), 1000), 0.0, 1e-9);
    EXPECT_EQ(eqBandResponseDb(band("Notch", 1000, 0, 2), 1000), -180.0);

    // Tilt: −3 dB low, +3 dB high, two sections.
    const EqBand tilt = band("TiltShelf", 1000, 6);
    BandFilter f;
    f.design(tilt, 48000);
    EXPECT_EQ(f.sectionCount, 2);
    EXPECT_NEAR(eqBandResponseDb(tilt, 20), -3.0, 0.1);
    EXPECT_NEAR(eqBandResponseDb(tilt, 20000), 3.0, 0.1);

    // Unknown types are flat and pass the signal bit for bit.
    for (double freq : {20.0, 1000.0, 15000.0})
        EXPECT_EQ(eqBandResponseDb(band("Shelf", 1000, 12), freq), 0.0);
    EqProcessor eq;
    eq.configure(eqOf({band("bell", 1000, 12)}));
    test::Stereo s = test::noise(0.3, 480);
    const test::Stereo in = s;
    eq.process(s.left.data(), s.right.data(), 480);
    EXPECT_EQ(s.left, in.left);
    EXPECT_EQ(s.right, in.right);
}

TEST(EqProcessor, ProcessedToneFollowsTheResponse)
{
    const EqSettings settings = eqOf({band("LowCut", 100, 0, 0.7071, 24), band("Bell", 2000, 6, 1.4),
                                    band("HighShelf", 8000, -6, 0.7071)},
                                   -2.0);
    for (double freq : {60.0, 100.0, 400.0, 2000.0, 12000.0})
        EXPECT_NEAR(measuredDb(settings, freq), eqResponseDb(settings, freq), 0.05) << freq;
}

TEST(EqProcessor, DisabledLeavesTheSignalButTheCurveShowsTheGain)
{
    EqSettings settings = eqOf({band("Bell", 1000, 3)}, 6.0);
    settings.enabled = false;
    EqProcessor eq;
    eq.configure(settings);
    test::Stereo s = test::sine(1000, 0.5, 480);
    const test::Stereo in = s;
    eq.process(s.left.data(), s.right.data(), 480);
    EXPECT_EQ(s.left, in.left);
    EXPECT_NEAR(eqResponseDb(settings, 1000), 9.0, 1e-9);

    // Disabled bands neither filter nor count in the curve.
    settings.enabled = true;
    settings.bands[0].enabled = false;
    EXPECT_NEAR(eqResponseDb(settings, 1000), 6.0, 1e-12);
    eq.configure(settings);
    EXPECT_TRUE(eq.filters().empty());
    EXPECT_NEAR(eq.outputGain(), 1.99526, 1e-5);
}

// Moving a band keeps the filter memories (no click); a new layout restarts
// every filter from silence.
TEST(EqProcessor, ReconfigurationKeepsStatesUnlessTheLayoutChanges)
{
    EqProcessor eq;
    EqSettings settings = eqOf({band("Bell", 500, 6, 1), band("LowCut", 80, 0, 0.7071, 24)});
    eq.configure(settings);
    test::Stereo s = test::sine(440, 0.5, 4800);
    test::inBlocks(s, [&](float* l, float* r, int n) { eq.process(l, r, n); });
    const SectionState before = eq.filters()[0].states[0];
    ASSERT_NE(before.s1Left, 0.0);

    settings.bands[0].gain = 4;
    settings.bands[0].freq = 700;
    eq.configure(settings);
    EXPECT_EQ(eq.filters()[0].states[0].s1Left, before.s1Left);
    EXPECT_EQ(eq.filters()[0].sections[0].b0, biquadFor("Bell", 700, 4, 1, 48000).b0);

    // The output continues smoothly: no step larger than the tone's own.
    test::Stereo next = test::sine(440, 0.5, 4800 + 480);
    next.left.erase(next.left.begin(), next.left.begin() + 4800);
    next.right.erase(next.right.begin(), next.right.begin() + 4800);
    const float last = s.left.back();
    eq.process(next.left.data(), next.right.data(), 480);
    EXPECT_LT(std::fabs(next.left[0] - last), 0.1f);

    settings.bands[1].slope = 48;
    eq.configure(settings);
    EXPECT_EQ(eq.filters()[0].states[0].s1Left, 0.0);
    EXPECT_EQ(eq.filters()[1].sectionCount, 4);

    // A changed type restarts from silence: the first output is b0 × x.
    eq.process(next.left.data(), next.right.data(), 480);
    settings.bands[0].type = "Notch";
    settings.bands[1].enabled = false;
    eq.configure(settings);
    ASSERT_EQ(eq.filters().size(), 1u);
    EXPECT_EQ(eq.filters()[0].states[0].s1Left, 0.0);
    float l = 0.5f, r = 0.25f;
    eq.process(&l, &r, 1);
    EXPECT_FLOAT_EQ(l, float(0.5 * eq.filters()[0].sections[0].b0));
}

// NaN and infinite samples never stay in the filter memories: the output is
// finite throughout and the filter is back to normal right after.
TEST(EqProcessor, NonFiniteSamplesDoNotStick)
{
    const EqSettings settings = eqOf({band("Bell", 1000, 12, 4), band("LowCut", 40, 0, 0.7071, 48)}, 6.0);
    EqProcessor hit, clean;
    hit.configure(settings);
    clean.configure(settings);
    test::Stereo a = test::sine(1000, 0.3, 480 * 40);
    for (std::size_t i = 4800; i < 4810; ++i) {
        a.left[i] = std::numeric_limits<float>::quiet_NaN();
        a.right[i] = i % 2 ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity();
    }
    test::Stereo b = test::sine(1000, 0.3, 480 * 40);
    test::inBlocks(a, [&](float* l, float* r, int n) { hit.process(l, r, n); });
    test::inBlocks(b, [&](float* l, float* r, int n) { clean.process(l, r, n); });
    EXPECT_TRUE(test::allFinite(a));
    // A few hundred milliseconds later the two runs agree again.
    EXPECT_NEAR(test::rms(a.left, 480 * 30, 480 * 40), test::rms(b.left, 480 * 30, 480 * 40), 1e-4);
}

// Settings that give no usable coefficients pass the signal unchanged; a
// huge but finite gain saturates instead of overflowing.
TEST(EqProcessor, UnusableSettingsStaySafe)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (const EqBand& b : {band("Bell", nan, 6), band("Bell", 1000, nan), band("LowShelf", 100, 1e6),
                                  band("Notch", 1000, 0, nan)}) {
        EqProcessor eq;
        eq.configure(eqOf({b}));
        test::Stereo s = test::sine(1000, 0.5, 480);
        const test::Stereo in = s;
        eq.process(s.left.data(), s.right.data(), 480);
        EXPECT_EQ(s.left, in.left) << b.type << " " << b.freq << " " << b.gain;
    }
    EqProcessor loud;
    loud.configure(eqOf({band("Bell", 1000, 600, 1)}, 600));
    test::Stereo s = test::sine(1000, 0.5, 4800);
    test::inBlocks(s, [&](float* l, float* r, int n) { loud.process(l, r, n); });
    EXPECT_TRUE(test::allFinite(s));
}

}  // namespace kvn
