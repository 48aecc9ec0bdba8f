/*
 * Sends ramps of numbered frames through the two delays and reads from each output value which
 * input frame it was. DelayLine takes its delay with each call and crossfades over one block when
 * it changes, so its tests first run blocks to settle and then check either the fade or the steady
 * part. StripDelay is given its delay beforehand in milliseconds, comes out one frame later than
 * the count it reports, and starts from silence when the delay changes. Both keep state between
 * calls, so blocks must be fed in order, with each ramp continuing the one before.
 */
#include "audio/delay_line.h"
#include "audio/strip_delay.h"

#include "test_signals.h"

#include <gtest/gtest.h>

#include <limits>

namespace kvn {
namespace {

// Frame i holds i + 1 (left) and −(i + 1) (right), so every delayed frame
// names where it came from.
test::Stereo ramp(std::size_t frames, std::size_t from = 0)
{
    test::Stereo s = test::silence(frames);
    for (std::size_t i = 0; i < frames; ++i) {
        // Counting from 1 keeps 0 free to mean silence. The values stay far below 2^24, where a
        // float still holds whole numbers exactly, so the tests can compare with equality.
        s.left[i] = float(from + i + 1);
        s.right[i] = -float(from + i + 1);
    }
    return s;
}

}  // namespace

TEST(DelayLine, SteadyDelayAndNoDelay)
{
    DelayLine line(96000, 480);
    test::Stereo first = ramp(480);
    const test::Stereo in = first;
    line.process(first.left.data(), first.right.data(), 480, 0);
    EXPECT_EQ(first.left, in.left);  // no delay: untouched

    // Frames of the first block fade in (the delay grew at creation); from
    // then on every frame is the one of 700 frames before.
    DelayLine delayed(96000, 480);
    for (std::size_t b = 0; b < 5; ++b) {
        test::Stereo s = ramp(480, 480 * b);
        delayed.process(s.left.data(), s.right.data(), 480, 700);
        for (std::size_t i = 0; i < 480; ++i) {
            // Signed, because early frames point to before the start: block 1, frame 0 gives 480 -
            // 700 = -220, which must be silent.
            const long source = long(480 * b + i) - 700;
            // Sources 0 to 479 are skipped too: that audio is faded in when it returns. The first
            // full value is checked at block 2, frame 220, where source 480 gives 481.
            if (b == 0 || (source >= 0 && source < 480))
                continue;
            ASSERT_EQ(s.left[i], source < 0 ? 0.0f : float(source + 1)) << b << " " << i;
            ASSERT_EQ(s.right[i], -s.left[i]);
        }
    }
}

// Growing from 0 to 480 frames: this block crossfades into silence, the next
// brings back the audio where it left off, faded in; nothing is heard twice.
TEST(DelayLine, GrowingDelayFadesToSilenceThenFadesTheAudioIn)
{
    DelayLine line(96000, 480);
    test::Stereo warm = ramp(480);
    line.process(warm.left.data(), warm.right.data(), 480, 0);

    test::Stereo a = ramp(480, 480);
    line.process(a.left.data(), a.right.data(), 480, 480);
    for (std::size_t i = 0; i < 480; ++i) {
        const float p = float(i + 1) / 480.0f;
        // Halfway, at i = 239, p is 0.5 and the output is 0.5 * 720 = 360; at the last frame p is
        // 1 and the old sound is gone.
        ASSERT_FLOAT_EQ(a.left[i], (1.0f - p) * float(480 + i + 1)) << i;
    }
    EXPECT_EQ(line.currentDelay(), 480u);

    test::Stereo b = ramp(480, 960);
    line.process(b.left.data(), b.right.data(), 480, 480);
    // This fade counts from i, not i + 1, so its first frame is exactly 0; at i = 240 the value is
    // 721 * 0.5 = 360.5.
    for (std::size_t i = 0; i < 480; ++i)
        ASSERT_FLOAT_EQ(b.left[i], float(480 + i + 1) * float(i) / 480.0f) << i;
}

TEST(DelayLine, ShrinkingDelayCrossfadesAndLongDelaysAreLimited)
{
    DelayLine line(96000, 480);
    // Three blocks put the old reading point at frame 840, past the first block with its fade, so
    // both sides of the crossfade read plain ramp values.
    for (std::size_t b = 0; b < 3; ++b) {
        test::Stereo s = ramp(480, 480 * b);
        line.process(s.left.data(), s.right.data(), 480, 600);
    }
    test::Stereo s = ramp(480, 1440);
    line.process(s.left.data(), s.right.data(), 480, 100);
    for (std::size_t i = 0; i < 480; ++i) {
        const float p = float(i + 1) / 480.0f;
        ASSERT_FLOAT_EQ(s.left[i], (1 - p) * float(1440 + i - 600 + 1) + p * float(1440 + i - 100 + 1)) << i;
    }

    DelayLine far(96000, 480);
    test::Stereo t = ramp(480);
    far.process(t.left.data(), t.right.data(), 480, 500000);
    EXPECT_EQ(far.currentDelay(), 96000u);
}

TEST(DelayLine, LongBlocksAreTakenInPieces)
{
    DelayLine whole(96000, 480), pieces(96000, 480);
    test::Stereo a = ramp(1500), b = ramp(1500);
    whole.process(a.left.data(), a.right.data(), 200, 300);
    whole.process(a.left.data() + 200, a.right.data() + 200, 1300, 300);
    std::size_t at = 0;
    // 480 + 480 + 340 makes up the 1300 frames given in one call above. The first 200 match as
    // well, so the fade at the start falls on the same frames.
    for (int n : {200, 480, 480, 340}) {
        pieces.process(b.left.data() + at, b.right.data() + at, n, 300);
        at += std::size_t(n);
    }
    EXPECT_EQ(a.left, b.left);
    EXPECT_EQ(a.left[1499], float(1499 - 300 + 1));
}

TEST(StripDelay, DelaysByTheFramesPlusOne)
{
    struct Case {
        double ms;
        std::int64_t frames;
    };
    // At 48 frames per millisecond, 0.03 ms is 1.44 frames and becomes 1. 20000 ms would be 960000
    // frames but is held at 480000, ten seconds; negative and NaN delays count as none.
    for (const Case c : {Case{10, 480}, Case{0, 0}, Case{-5, 0}, Case{20000, 480000}, Case{0.03, 1},
                         Case{std::numeric_limits<double>::quiet_NaN(), 0}}) {
        StripDelay delay;
        delay.setDelayMs(c.ms);
        EXPECT_EQ(delay.delayFrames(), c.frames) << c.ms;
    }

    StripDelay delay;
    delay.setDelayMs(10);
    test::Stereo s = ramp(1440);
    test::inBlocks(s, [&](float* l, float* r, int n) { delay.process(l, r, n); });
    EXPECT_EQ(s.left[480], 0.0f);
    EXPECT_EQ(s.left[481], 1.0f);  // 481 frames late
    EXPECT_EQ(s.right[1439], -float(1439 - 481 + 1));

    // The same delay again keeps the audio flowing; a new one starts from silence.
    delay.setDelayMs(10);
    test::Stereo more = ramp(480, 1440);
    delay.process(more.left.data(), more.right.data(), 480);
    // The ramp continues at frame 1440, so the first output is frame 1440 - 481 = 959, whose value
    // is 960.
    EXPECT_EQ(more.left[0], float(1440 - 481 + 1));
    delay.setDelayMs(5);
    test::Stereo fresh = ramp(480, 1920);
    delay.process(fresh.left.data(), fresh.right.data(), 480);
    EXPECT_EQ(fresh.left[240], 0.0f);
    // 5 ms is 240 frames plus one, so frame 241 carries the first sample of this very block;
    // nothing held from the 10 ms delay is heard.
    EXPECT_EQ(fresh.left[241], float(1920 + 1));
}

TEST(StripDelay, NonFiniteSamplesLeaveAsSilence)
{
    StripDelay delay;
    delay.setDelayMs(1);
    test::Stereo s = ramp(480);
    s.left[3] = std::numeric_limits<float>::quiet_NaN();
    s.right[4] = -std::numeric_limits<float>::infinity();
    delay.process(s.left.data(), s.right.data(), 480);
    EXPECT_TRUE(test::allFinite(s));
    // 1 ms is 48 frames plus one, so the NaN put in at frame 3 would come out at frame 52.
    EXPECT_EQ(s.left[49 + 3], 0.0f);
}

}  // namespace kvn
