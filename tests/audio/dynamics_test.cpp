/*
 * Feeds synthetic stereo signals at 48 kHz through the compressor, the gate and the automatic
 * gain, and compares settled levels, gains and coefficients with values worked out by hand. The
 * compressor's static curve is checked against plain numbers first and then serves as the
 * reference for the running compressor. The processors work in place and carry their state from
 * call to call, so tests either start with a fresh object or rely on what earlier calls left in
 * it. Passing audio through unchanged is checked for exact equality, settled levels with a
 * tolerance.
 */
#include "audio/auto_gain.h"
#include "audio/compressor.h"
#include "audio/compressor_meter.h"
#include "audio/gate.h"

#include "test_signals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace kvn {
namespace {

// Attack and release are short (1 ms and 10 ms) so that the level settles well within a second.
// Settings not named here keep their defaults, and tests change them one at a time.
CompressorSettings comp(double threshold, double ratio, double knee)
{
    return {.enabled = true, .threshold = threshold, .ratio = ratio, .knee = knee, .attack = 1, .release = 10};
}

// Decibels to linear amplitude: −20 dB gives 0.1.
double fromDb(double db)
{
    return std::pow(10.0, db / 20.0);
}

// A 100 Hz square wave: a constant magnitude, so a peak detector settles on
// exactly its level.
test::Stereo square(double levelDb, std::size_t frames)
{
    test::Stereo s = test::silence(frames);
    // The sign flips every 240 frames, which is 5 ms at 48 kHz, so a full period takes 10 ms.
    for (std::size_t i = 0; i < frames; ++i)
        s.left[i] = s.right[i] = float((i / 240) % 2 ? -fromDb(levelDb) : fromDb(levelDb));
    return s;
}

// Output level in dB of a steady square wave after one second through `c`.
double settledOutputDb(Compressor& c, double inputDb, CompressorMeter* meter = nullptr)
{
    test::Stereo s = square(inputDb, 48000);
    test::inBlocks(s, [&](float* l, float* r, int n) { c.process(l, r, n, meter); });
    // The last 1000 frames span two full periods, long after attack and release have died away.
    // The compressor keeps its state, so a caller can go on from the settled envelope.
    return test::dB(test::peak(s.left, 47000, 48000));
}

}  // namespace

TEST(CompressorCurve, StaticCurveKneeRangeAndMakeup)
{
    struct Case {
        double threshold, ratio, knee, range;
        bool autoMakeup;
        double makeup, inputDb, expectedDb;
    };
    // With threshold −20 and ratio 4, an input of −10 is 10 dB over, of which 2.5 dB remain:
    // −17.5. A 6 dB knee reaches 3 dB to either side of the threshold, and right at the threshold
    // it already takes 0.75 · 3² / 12 = 0.5625 dB. The automatic 6 dB equals half of the 12 dB
    // that threshold −24 and ratio 2 would take from a 0 dB input.
    const Case cases[] = {
        {-20, 4, 0, 60, false, 0, -10, -17.5},
        {-20, 4, 6, 60, false, 0, -20, -20.5625},
        {-20, 4, 6, 60, false, 0, -23.5, -23.5},  // below the knee
        {-20, 4, 0, 60, false, 0, -30, -30},
        {-20, 0.5, 0, 60, false, 0, -10, -10},    // ratio below 1 counts as 1
        {-20, 4, 0, 3, false, 0, 0, -3},          // range limits the reduction to 3 dB
        {-24, 2, 0, 60, true, 0, -40, -34},       // automatic make-up +6 dB
        {6, 2, 0, 60, true, 0, -10, -10},         // positive threshold: no automatic make-up
        {-20, 4, 0, 60, false, 2.5, -30, -27.5},  // set make-up
    };
    for (const Case& c : cases) {
        CompressorSettings p = comp(c.threshold, c.ratio, c.knee);
        p.range = c.range;
        p.autoMakeup = c.autoMakeup;
        p.makeup = c.makeup;
        EXPECT_NEAR(compressorCurve(p, c.inputDb), c.expectedDb, 1e-9) << c.threshold << " " << c.inputDb;
    }
    CompressorSettings autoUp = comp(-24, 2, 0);
    autoUp.autoMakeup = true;
    EXPECT_DOUBLE_EQ(compressorMakeupDb(autoUp), 6.0);
}

// The running compressor settles on its static curve.
TEST(Compressor, SteadyLevelsFollowTheCurve)
{
    struct Case {
        double threshold, ratio, knee, range, inputDb;
        bool autoMakeup;
    };
    const Case cases[] = {
        {-20, 4, 0, 60, -10, false}, {-20, 4, 6, 60, -20, false}, {-20, 4, 0, 3, 0, false},
        {-24, 2, 0, 60, -40, true},  {-20, 0.5, 0, 60, -6, false},
    };
    for (const Case& c : cases) {
        CompressorSettings p = comp(c.threshold, c.ratio, c.knee);
        p.range = c.range;
        p.autoMakeup = c.autoMakeup;
        // A new compressor for each case, so that no envelope carries over from the one before.
        Compressor compressor;
        compressor.configure(p);
        EXPECT_NEAR(settledOutputDb(compressor, c.inputDb), compressorCurve(p, c.inputDb), 0.01)
            << c.threshold << " " << c.inputDb;
    }
}

TEST(Compressor, MixBlendsTheDryInput)
{
    // A negative mix counts as 0. The dry path must then return the input bit for bit, without
    // rounding from a blend or a gain.
    for (double mix : {0.0, -20.0}) {
        CompressorSettings p = comp(-40, 20, 0);
        p.mix = mix;
        Compressor c;
        c.configure(p);
        test::Stereo s = test::noise(0.3, 4800);
        const test::Stereo in = s;
        test::inBlocks(s, [&](float* l, float* r, int n) { c.process(l, r, n, nullptr); });
        EXPECT_EQ(s.left, in.left) << mix;
        EXPECT_GT(c.envelopeDb(), 10.0);  // the detector still works
    }
    CompressorSettings full = comp(-20, 4, 0), over = full;
    // A mix above 100 counts as 100, so both instances must give the same level.
    over.mix = 150;
    Compressor a, b;
    a.configure(full);
    b.configure(over);
    EXPECT_DOUBLE_EQ(settledOutputDb(a, -10), settledOutputDb(b, -10));
    // Half wet: the average of dry and fully compressed samples.
    CompressorSettings half = full;
    half.mix = 50;
    Compressor h;
    h.configure(half);
    // The blend is made on linear samples, not on decibels: (0.3162 + 0.1334) / 2 is 0.2248, about
    // −12.96 dB, while averaging the decibel values would give −13.75.
    EXPECT_NEAR(fromDb(settledOutputDb(h, -10)), (fromDb(-10) + fromDb(-17.5)) / 2, 1e-4);
}

TEST(Compressor, LookaheadDelaysTheOutput)
{
    struct Case {
        double ms;
        std::int64_t frames;
    };
    // 5 ms are 240 frames. 50 ms is limited to 960 frames (20 ms), a negative time counts as none,
    // and 0.01 ms is less than half a frame and becomes 0.
    for (const Case c : {Case{5, 240}, Case{50, 960}, Case{-3, 0}, Case{0.01, 0}}) {
        CompressorSettings p = comp(-20, 4, 0);
        p.lookahead = c.ms;
        // Fully dry, so the impulse keeps its height and only its position changes. This also
        // shows that the dry signal is delayed along with the wet one.
        p.mix = 0;
        Compressor compressor;
        compressor.configure(p);
        EXPECT_EQ(compressor.lookaheadFrames(), c.frames) << c.ms;
        test::Stereo s = test::silence(1440);
        s.left[0] = s.right[0] = 1.0f;
        test::inBlocks(s, [&](float* l, float* r, int n) { compressor.process(l, r, n, nullptr); });
        // An active lookahead delays the sound by one frame more than lookaheadFrames() says: 241
        // for 240. Without lookahead there is no delay at all.
        const std::size_t delay = c.frames ? std::size_t(c.frames) + 1 : 0;
        EXPECT_EQ(s.left[delay], 1.0f) << c.ms;
        EXPECT_EQ(test::peak(s.left, 0, 1440), 1.0) << c.ms;
    }
    // The gain is already down when a loud onset is heard.
    CompressorSettings p = comp(-30, 10, 0);
    p.lookahead = 5;
    p.attack = 0.5;
    Compressor compressor;
    compressor.configure(p);
    test::Stereo s = square(-30, 2400);
    // The first half sits right at the threshold and needs no reduction; from frame 1200 on the
    // same wave jumps to full scale.
    for (std::size_t i = 1200; i < 2400; ++i)
        s.left[i] = s.right[i] = s.left[i] > 0 ? 1.0f : -1.0f;
    test::inBlocks(s, [&](float* l, float* r, int n) { compressor.process(l, r, n, nullptr); });
    // Frame 1200 comes out 241 frames later. By then the detector has had 240 frames, ten times
    // the 0.5 ms attack, to approach the 27 dB that ratio 10 takes from a 30 dB excess. That
    // leaves about 0.045, while a gain still at 1 would give 1.0.
    EXPECT_LT(std::fabs(s.left[1200 + 241]), 0.1f);
}

TEST(Compressor, StylesChangeTimingAndDetector)
{
    struct Case {
        const char* style;
        double attackMs, releaseMs;
    };
    // Punch lengthens the attack by half and Opto the release. Bus keeps the set times, and an
    // unknown style gets the same times as Clean.
    for (const Case c : {Case{"Clean", 10, 100}, Case{"Punch", 15, 100}, Case{"Opto", 10, 150},
                         Case{"Bus", 10, 100}, Case{"unknown", 10, 100}}) {
        CompressorSettings p = comp(-20, 4, 0);
        p.attack = 10;
        p.release = 100;
        p.style = c.style;
        Compressor compressor;
        compressor.configure(p);
        // A one-pole coefficient per sample, with 48 samples to the millisecond: 10 ms gives
        // exp(−1/480), about 0.9979.
        EXPECT_DOUBLE_EQ(compressor.attackCoef(), std::exp(-1 / (c.attackMs * 48))) << c.style;
        EXPECT_DOUBLE_EQ(compressor.releaseCoef(), std::exp(-1 / (c.releaseMs * 48))) << c.style;
    }
    // Attack and release floors.
    CompressorSettings tiny = comp(-20, 4, 0);
    // Zero would divide by zero in the exponent, so the attack is held to at least 0.01 ms and the
    // release to at least 1 ms.
    tiny.attack = 0;
    tiny.release = 0;
    Compressor floors;
    floors.configure(tiny);
    EXPECT_DOUBLE_EQ(floors.attackCoef(), std::exp(-1 / (0.01 * 48)));
    EXPECT_DOUBLE_EQ(floors.releaseCoef(), std::exp(-1 / 48.0));

    // A mean-square detector barely reacts to a single click that a peak
    // detector clamps down on.
    auto reactionToClick = [](const char* style) {
        CompressorSettings p = comp(-20, 10, 0);
        // With the shortest attack a peak detector follows even a single sample. The 470 frames
        // after the click are about one release time, so enough of the reaction is left to
        // compare.
        p.attack = 0.01;
        p.style = style;
        Compressor compressor;
        compressor.configure(p);
        test::Stereo s = test::silence(480);
        s.left[10] = 1.0f;
        compressor.process(s.left.data(), s.right.data(), 480, nullptr);
        return compressor.envelopeDb();
    };
    EXPECT_LT(reactionToClick("Vocal"), 0.1 * reactionToClick("Clean"));

    // Opto lets go more slowly, the deeper the reduction.
    auto afterRelease = [](const char* style) {
        CompressorSettings p = comp(-40, 20, 0);
        p.release = 50;
        p.style = style;
        Compressor compressor;
        compressor.configure(p);
        // Builds up a deep reduction: 40 dB over the threshold at ratio 20 gives 38 dB.
        settledOutputDb(compressor, 0);
        test::Stereo quiet = test::silence(4800);
        test::inBlocks(quiet, [&](float* l, float* r, int n) { compressor.process(l, r, n, nullptr); });
        return compressor.envelopeDb();
    };
    // 100 ms of silence are two release times for Clean. Opto's release, longer by half, would
    // with plain exponential decay leave only about twice as much, so a factor of 3 needs the
    // extra slowing with depth.
    EXPECT_GT(afterRelease("Opto"), 3 * afterRelease("Clean"));
}

TEST(Compressor, MeterAndHistory)
{
    Compressor compressor;
    compressor.configure(comp(-20, 4, 0));
    CompressorMeter meter;
    // The index need not start at 0, so the expected position is counted from here and wraps at
    // kHistory.
    const int start = meter.historyIndex.load();
    settledOutputDb(compressor, -10, &meter);  // 100 blocks
    const int newest = meter.historyIndex.load();
    // Each processed block adds one history entry, and the index points to the newest one, not to
    // the next free slot.
    EXPECT_EQ(newest, (start + 100) % CompressorMeter::kHistory);
    EXPECT_NEAR(meter.reductionDb.load(), 7.5, 0.01);
    EXPECT_NEAR(meter.inputDb.load(), -10.0, 0.01);
    EXPECT_NEAR(meter.outputDb.load(), -17.5, 0.01);
    // The history must hold exactly the values shown live, hence no tolerance.
    EXPECT_EQ(meter.reductionHistory[newest].load(), meter.reductionDb.load());
    EXPECT_EQ(meter.inputHistory[newest].load(), meter.inputDb.load());

    // Switched off: 0 dB of reduction, everything else left as it was.
    CompressorSettings off = comp(-20, 4, 0);
    off.enabled = false;
    compressor.configure(off);
    // A level other than the earlier −10 dB, so that an input meter still being updated would
    // show.
    test::Stereo s = square(-3, 480);
    const test::Stereo in = s;
    compressor.process(s.left.data(), s.right.data(), 480, &meter);
    EXPECT_EQ(s.left, in.left);
    EXPECT_EQ(meter.reductionDb.load(), 0.0f);
    EXPECT_NEAR(meter.inputDb.load(), -10.0, 0.01);
    EXPECT_EQ(meter.historyIndex.load(), newest);

    // Silence reads −180 dB.
    compressor.configure(comp(-20, 4, 0));
    test::Stereo quiet = test::silence(480);
    compressor.process(quiet.left.data(), quiet.right.data(), 480, &meter);
    EXPECT_EQ(meter.inputDb.load(), -180.0f);
}

TEST(Compressor, ReconfigurationKeepsTheEnvelope)
{
    Compressor compressor;
    compressor.configure(comp(-20, 4, 0));
    settledOutputDb(compressor, -10);
    const double envelope = compressor.envelopeDb();
    // Both the threshold and the lookahead change, as when a user moves controls during playback.
    // An envelope reset here would make the gain jump.
    CompressorSettings p = comp(-22, 4, 0);
    p.lookahead = 2;
    compressor.configure(p);
    EXPECT_EQ(compressor.envelopeDb(), envelope);
}

TEST(Compressor, NonFiniteSamplesAndSettingsStaySafe)
{
    Compressor compressor;
    compressor.configure(comp(-20, 4, 0));
    test::Stereo s = square(-10, 4800);
    // One bad sample per channel, in different blocks. The envelope is recursive, so a single NaN
    // let into it would stay there for good.
    s.left[100] = std::numeric_limits<float>::quiet_NaN();
    s.right[200] = std::numeric_limits<float>::infinity();
    test::inBlocks(s, [&](float* l, float* r, int n) { compressor.process(l, r, n, nullptr); });
    EXPECT_TRUE(test::allFinite(s));
    EXPECT_TRUE(std::isfinite(compressor.envelopeDb()));
    // The same instance must still settle on the curve, which shows that the bad samples left
    // nothing behind.
    EXPECT_NEAR(settledOutputDb(compressor, -10), -17.5, 0.01);

    CompressorSettings broken = comp(-20, 4, 0);
    broken.threshold = std::numeric_limits<double>::quiet_NaN();  // the default, −10, instead
    broken.mix = std::numeric_limits<double>::infinity();
    // A million dB as a linear factor overflows even a double, so the output can stay finite only
    // if the make-up is limited.
    broken.makeup = 1e6;
    Compressor c;
    c.configure(broken);
    test::Stereo t = square(0, 4800);
    test::inBlocks(t, [&](float* l, float* r, int n) { c.process(l, r, n, nullptr); });
    EXPECT_TRUE(test::allFinite(t));
}

TEST(Gate, HoldsThenClosesTowardsItsRange)
{
    Gate gate;
    // In this order: on, threshold −40 dB, range 80 dB, attack 1 ms, hold 50 ms, release 150 ms.
    gate.settings = {true, -40, 80, 1, 50, 150};
    std::atomic<float> meter{1.0f};
    // Just above the threshold, then silence: the envelope drops below at once.
    test::Stereo open = test::silence(480);
    // −40 dB is an amplitude of 0.01. Only the left channel carries the signal, so one channel
    // above the threshold is enough to keep the gate open.
    std::fill(open.left.begin(), open.left.end(), 0.0100001f);
    gate.process(open.left.data(), open.right.data(), 480, &meter);
    EXPECT_NEAR(gate.gain(), 1.0, 1e-12);

    test::Stereo quiet = test::silence(2400);
    gate.process(quiet.left.data(), quiet.right.data(), 2400, &meter);
    EXPECT_NEAR(gate.gain(), 1.0, 1e-12);  // 50 ms = 2400 frames of hold
    // The hold is counted across calls: the call before used up all 2400 frames, so this single
    // frame already lowers the gain.
    gate.process(quiet.left.data(), quiet.right.data(), 1, &meter);
    EXPECT_LT(gate.gain(), 1.0 - 1e-6);

    test::Stereo longQuiet = test::silence(192000);
    gate.process(longQuiet.left.data(), longQuiet.right.data(), 192000, &meter);
    // Closed means the range, not silence: 80 dB leaves a gain of 0.0001.
    EXPECT_NEAR(test::dB(gate.gain()), -80.0, 0.1);
    EXPECT_EQ(meter.load(), float(gate.gain()));

    // A signal above the threshold opens it within a few attack times.
    test::Stereo loud = test::sine(1000, 0.5, 480);
    gate.process(loud.left.data(), loud.right.data(), 480, &meter);
    EXPECT_GT(gate.gain(), 0.99);
}

TEST(Gate, NoRangeNeverAttenuatesAndDisabledTouchesNothing)
{
    Gate gate;
    // The sine peaks at −40 dB, below the threshold of −20, so the gate does close. With a range
    // of 0 dB closed is still a gain of exactly 1, and the samples must come back bit for bit.
    gate.settings = {true, -20, 0, 1, 0, 10};
    test::Stereo s = test::sine(500, 0.01, 48000);
    const test::Stereo in = s;
    gate.process(s.left.data(), s.right.data(), 48000, nullptr);
    EXPECT_EQ(s.left, in.left);

    Gate off;
    // With these settings an enabled gate would shut on the quiet sine, so untouched samples and
    // an untouched meter prove that it is bypassed.
    off.settings = {false, 0, 80, 1, 0, 1};
    std::atomic<float> meter{0.5f};
    test::Stereo t = test::sine(500, 0.01, 480);
    const test::Stereo before = t;
    off.process(t.left.data(), t.right.data(), 480, &meter);
    EXPECT_EQ(t.left, before.left);
    EXPECT_EQ(meter.load(), 0.5f);
}

TEST(Gate, NonFiniteSamplesDoNotHoldItOpen)
{
    Gate gate;
    gate.settings = {true, -40, 60, 1, 10, 20};
    test::Stereo s = test::silence(48000);
    // Taken as a level, infinity would lie above any threshold and could keep the gate open for
    // good. One second is ample for 10 ms of hold and the release.
    s.left[0] = std::numeric_limits<float>::infinity();
    s.right[1] = std::numeric_limits<float>::quiet_NaN();
    gate.process(s.left.data(), s.right.data(), 48000, nullptr);
    EXPECT_TRUE(test::allFinite(s));
    EXPECT_NEAR(test::dB(gate.gain()), -60.0, 0.1);
}

TEST(AutoGain, RidesTowardsMinusTwentyWithinItsLimits)
{
    struct Case {
        double rmsDb, expectedGainDb;
    };
    // −26 dB needs 6 dB to reach −20 and gets them. −40 would need 20 but stops at +15, and −5
    // would need −15 but stops at −10.
    for (const Case c : {Case{-40, 15}, Case{-5, -10}, Case{-26, 6}}) {
        AutoGain agc;
        // A sine's peak is √2 times its RMS. Twelve seconds give the slow gain time to settle, and
        // only the last second is measured.
        test::Stereo s = test::sine(440, fromDb(c.rmsDb) * std::sqrt(2.0), 48000 * 12);
        test::inBlocks(s, [&](float* l, float* r, int n) { agc.process(l, r, n); });
        EXPECT_NEAR(test::dB(agc.gain()), c.expectedGainDb, 0.05) << c.rmsDb;
        EXPECT_NEAR(test::dB(test::rms(s.left, s.frames() - 48000, s.frames())), c.rmsDb + c.expectedGainDb, 0.1);
    }
}

TEST(AutoGain, SilenceFreezesTheGainAndNonFiniteSamplesAreIgnored)
{
    AutoGain fresh;
    test::Stereo nothing = test::silence(48000);
    test::inBlocks(nothing, [&](float* l, float* r, int n) { fresh.process(l, r, n); });
    // Exact equality: pure silence must not move the gain at all, or it would rise towards the
    // upper limit in every pause.
    EXPECT_EQ(fresh.gain(), 1.0);

    AutoGain agc;
    test::Stereo s = test::sine(440, 0.01 * std::sqrt(2.0), 48000 * 2);
    test::inBlocks(s, [&](float* l, float* r, int n) { agc.process(l, r, n); });
    EXPECT_GT(agc.gain(), 1.5);

    // Once the 1.5 s power average has fallen below −80 dBFS the gain stays.
    test::Stereo quiet = test::silence(48000 * 20);
    quiet.left[48000 * 4] = std::numeric_limits<float>::quiet_NaN();
    quiet.right[48000 * 4 + 1] = std::numeric_limits<float>::infinity();
    test::inBlocks(quiet, [&](float* l, float* r, int n) { agc.process(l, r, n); });
    const double frozen = agc.gain();
    test::inBlocks(quiet, [&](float* l, float* r, int n) { agc.process(l, r, n); });
    // Another 20 s of silence must leave the gain exactly where the first pass ended.
    EXPECT_EQ(agc.gain(), frozen);
    EXPECT_TRUE(test::allFinite(quiet));
}

}  // namespace kvn
