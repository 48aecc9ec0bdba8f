#include "audio/denoiser.h"

#include "test_signals.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>

namespace kvn {
namespace {

void run(Denoiser& d, test::Stereo& s, double denoise, double dereverb)
{
    test::inBlocks(s, [&](float* l, float* r, int n) { d.process(l, r, n, denoise, dereverb); });
}

// Level change in dB over the given seconds, allowing for the 1024 frames of
// latency.
double delayedGainDb(const test::Stereo& in, const test::Stereo& out, double fromS, double toS)
{
    const auto from = std::size_t(fromS * 48000), to = std::size_t(toS * 48000);
    return test::dB(test::rms(out.left, from + 1024, to + 1024) / test::rms(in.left, from, to));
}

}  // namespace

TEST(Denoiser, OffIsBitExactWithoutDelay)
{
    for (double amount : {0.0, 0.0005, -3.0, std::numeric_limits<double>::quiet_NaN()}) {
        auto d = std::make_unique<Denoiser>();
        test::Stereo s = test::noise(0.2, 4800);
        const test::Stereo in = s;
        run(*d, s, amount, amount);
        EXPECT_EQ(s.left, in.left) << amount;
        EXPECT_EQ(s.right, in.right) << amount;
        EXPECT_FALSE(d->active());
    }
}

// Switching on gives 1024 frames of silence; while every bin gain is 1 (the
// first five frames of dereverberation alone) the output is the input
// delayed by exactly 1024 frames.
TEST(Denoiser, OnAddsExactly1024FramesOfLatency)
{
    auto d = std::make_unique<Denoiser>();
    test::Stereo in = test::noise(0.2, 4800, 11);
    test::Stereo out = in;
    run(*d, out, 0.0, 0.6);
    EXPECT_TRUE(d->active());
    // Silence but for the rounding of the transforms (below −120 dB).
    EXPECT_LT(test::peak(out.left, 0, 1024), 1e-6);
    EXPECT_LT(test::peak(out.right, 0, 1024), 1e-6);
    for (std::size_t i = 0; i < 2048; ++i) {
        ASSERT_NEAR(out.left[1024 + i], in.left[i], 2e-6) << i;
        ASSERT_NEAR(out.right[1024 + i], in.right[i], 2e-6) << i;
    }
    EXPECT_EQ(d->frameCount(), 9);

    // Off again: no latency at once; on again: from scratch.
    test::Stereo more = test::noise(0.2, 480, 12);
    const test::Stereo plain = more;
    d->process(more.left.data(), more.right.data(), 480, 0, 0);
    EXPECT_EQ(more.left, plain.left);
    EXPECT_EQ(d->frameCount(), 0);
    d->process(more.left.data(), more.right.data(), 480, 0.5, 0);
    EXPECT_LT(test::peak(more.left, 0, 480), 1e-6);
}

// Any steady signal counts as noise: a constant tone sinks to the floor gain
// 10^(−1.5 × denoise) (the noise estimate first climbs from the tone's
// onset at about 1 dB per second).
TEST(Denoiser, SteadyToneSinksToTheFloorGain)
{
    struct Case {
        double denoise, expectedDb;
    };
    for (const Case c : {Case{1.0, -30.0}, Case{0.5, -15.0}, Case{0.01, -0.3}}) {
        auto d = std::make_unique<Denoiser>();
        const test::Stereo in = test::sine(700, 0.3, 48000 * 4);
        test::Stereo out = in;
        run(*d, out, c.denoise, 0.0);
        EXPECT_NEAR(delayedGainDb(in, out, 3.0, 3.9), c.expectedDb, 0.1) << c.denoise;
    }
}

// Steady hiss is pushed down further and further; a tone that starts later
// comes through nearly whole, because the noise estimate follows only the
// minimum and rises slowly.
TEST(Denoiser, RemovesHissAndPassesANewTone)
{
    auto d = std::make_unique<Denoiser>();
    const test::Stereo hiss = test::noise(0.01, 48000 * 6, 5);
    test::Stereo tone = test::sine(1500, 0.2, 48000 * 6);
    for (std::size_t i = 0; i < 48000 * 5; ++i)
        tone.left[i] = tone.right[i] = 0.0f;
    const test::Stereo in = test::mixed(hiss, tone);
    test::Stereo out = in;
    run(*d, out, 1.0, 0.0);
    const double early = delayedGainDb(in, out, 0.5, 1.0);
    const double later = delayedGainDb(in, out, 4.0, 4.9);
    EXPECT_LT(early, -6.0);
    EXPECT_LT(later, early - 3.0);
    EXPECT_LT(later, -14.0);
    EXPECT_NEAR(delayedGainDb(in, out, 5.05, 5.3), 0.0, 1.0);
}

// Reverberation: a decaying tail after a burst is cut harder with dereverb
// than without, while the burst itself keeps its level.
TEST(Denoiser, DereverbShortensDecayingTails)
{
    test::Stereo in = test::noise(0.3, 48000 * 2, 9);
    for (std::size_t i = 0; i < in.frames(); ++i) {
        const double t = double(i % 24000) / 48000.0;
        const double envelope = t < 0.1 ? 1.0 : std::pow(10.0, -3.0 * (t - 0.1) / 0.8);  // −60 dB in 0.8 s
        in.left[i] *= float(envelope);
        in.right[i] *= float(envelope);
    }
    auto dry = std::make_unique<Denoiser>();
    auto wet = std::make_unique<Denoiser>();
    test::Stereo a = in, b = in;
    run(*dry, a, 0.0, 0.0001);  // off: untouched
    run(*wet, b, 0.0, 1.0);
    const double burst = delayedGainDb(in, b, 1.02, 1.09);
    const double tail = delayedGainDb(in, b, 1.3, 1.45);
    EXPECT_GT(burst, -3.0);
    EXPECT_LT(tail, burst - 4.0);
}

// The noise estimate starts when denoising starts, even when the suppressor
// already ran for dereverberation alone.
TEST(Denoiser, DenoisingSwitchedOnLaterStillFindsTheNoise)
{
    auto d = std::make_unique<Denoiser>();
    test::Stereo first = test::sine(700, 0.3, 48000);
    run(*d, first, 0.0, 0.3);
    const test::Stereo in = test::sine(700, 0.3, 48000 * 3);
    test::Stereo out = in;
    run(*d, out, 1.0, 0.3);
    EXPECT_LT(delayedGainDb(in, out, 1.5, 2.5), -25.0);
}

TEST(Denoiser, NonFiniteSamplesDoNotStick)
{
    auto d = std::make_unique<Denoiser>();
    test::Stereo tone = test::sine(300, 0.2, 48000 * 3);
    for (std::size_t i = 0; i < 48000 * 2; ++i)
        tone.left[i] = tone.right[i] = 0.0f;
    test::Stereo in = test::mixed(test::noise(0.01, 48000 * 3, 2), tone);
    test::Stereo out = in;
    out.left[24000] = std::numeric_limits<float>::quiet_NaN();
    out.right[24001] = std::numeric_limits<float>::infinity();
    out.left[24002] = 3e38f;
    run(*d, out, 1.0, 0.5);
    EXPECT_TRUE(test::allFinite(out));
    EXPECT_GT(delayedGainDb(in, out, 2.05, 2.3), -3.0);  // still working: the new tone passes
}

}  // namespace kvn
