// How an encode keeps to the frame clock: its cost against the period, the
// lag before frames without a picture are filled, how long a picture stands
// while the encoder is behind, and the one notice that it falls behind.
#include "outputs/encoder/encoder_pace.h"

#include <gtest/gtest.h>

namespace kvn::enc {

TEST(EncoderPaceTest, KeepsUpBelowFourFifthsOfThePeriod)
{
    EncoderPace pace(50);  // 20 ms a frame
    EXPECT_TRUE(pace.keepsUp()) << "nothing encoded yet";
    pace.encoded(400'000);
    EXPECT_TRUE(pace.keepsUp()) << "the first encode also started the encoder";
    pace.encoded(15'000);
    EXPECT_TRUE(pace.keepsUp());
    for (int i = 0; i < 30; ++i)
        pace.encoded(17'000);
    EXPECT_FALSE(pace.keepsUp()) << "17 ms of 20";
    EXPECT_NEAR(pace.averageEncodeUs(), 17'000, 200);
    EXPECT_NEAR(pace.share(0), 0.8 * 20.0 / 17.0, 0.02) << "of the frames, at 80 % of the encoder's time";
    const double before = pace.averageEncodeUs();
    pace.encoded(5'000'000);
    EXPECT_NEAR(pace.averageEncodeUs(), before + 0.1 * (4 * 20'000 - before), 1)
        << "an encode the machine held up for 5 s counts as four periods (more than the average)";
}

TEST(EncoderPaceTest, APictureStandsEightyMillisecondsAndThreeFramesAtMostWhileKeepingUp)
{
    struct Case {
        double fps;
        int frames;
    };
    for (const Case c : {Case{60, 3}, Case{50, 3}, Case{25, 2}, Case{29.97, 2}, Case{10, 1}, Case{1, 1}})
        EXPECT_EQ(EncoderPace(c.fps).holdFrames(EncoderPace::kMostWaitUs), c.frames) << c.fps;
}

// Past what may wait, the gap widens until, at what a frame costs, the
// encoder would be back within the bound in half a second: each encoded
// frame gains the frames of its gap and spends its cost.
TEST(EncoderPaceTest, WorkWaitingPastTheBoundWidensTheGapUntilCaughtUp)
{
    struct Case {
        double fps;
        std::int64_t costUs;
        std::int64_t behindUs;
        int hold;
    };
    const Case cases[] = {
        {50, 15'000, EncoderPace::kMostWaitUs, 3},   // within the bound: the usual gap
        {50, 15'000, 600'000, 4},                     // at least one frame more
        {50, 15'000, 3'000'000, 5},                   // (2.7 + 0.5) s x 15 ms / (0.5 s x 20 ms)
        {25, 200'000, 400'000, 6},                    // a slow encoder: (0.1 + 0.5) s x 200 ms / (0.5 s x 40 ms)
        {25, 200'000, 60'000'000, 50},                // two seconds of frames at most
        {25, 0, 1'000'000, 3},                        // nothing measured: a frame's cost a period
    };
    for (const Case& c : cases) {
        EncoderPace pace(c.fps);
        for (int i = 0; i < 40 && c.costUs > 0; ++i)
            pace.encoded(c.costUs);
        EXPECT_EQ(pace.holdFrames(c.behindUs), c.hold) << c.fps << " fps, " << c.costUs << " us, " << c.behindUs;
        EXPECT_EQ(EncoderPace::catchingUp(c.behindUs), c.behindUs > EncoderPace::kMostWaitUs);
        if (EncoderPace::catchingUp(c.behindUs))
            EXPECT_LE(pace.share(c.behindUs), 1.0 / c.hold + 1e-9) << "no more frames than the gap spreads";
    }
}

TEST(EncoderPaceTest, TheLagFollowsTheLatestAndWidestSpacedPicturesAndFades)
{
    EncoderPace pace(50);
    std::int64_t now = 10'000'000;
    pace.pictureArrived(now - 40'000, now);
    EXPECT_TRUE(pace.onClock());
    EXPECT_EQ(pace.lagUs(), 40'000 + 20'000) << "40 ms late, a period";
    // A renderer drawing every 250 ms, its pictures 100 ms late.
    for (int i = 1; i <= 4; ++i) {
        now += 250'000;
        pace.pictureArrived(now - 100'000, now);
    }
    EXPECT_NEAR(double(pace.lagUs()), 100'000 + 250'000 + 20'000, 25'000);
    // Back to every frame: the peaks fade by 50 ms a second.
    for (int i = 0; i < 250; ++i) {
        now += 20'000;
        pace.pictureArrived(now - 20'000, now);
    }
    EXPECT_EQ(pace.lagUs(), 20'000 + 20'000 + 20'000);
    // Stamped on another clock: no pace from it.
    pace.pictureArrived(now - 60'000'000, now);
    EXPECT_FALSE(pace.onClock());
    EXPECT_EQ(pace.lagUs(), 60'000);
}

TEST(EncoderPaceTest, FallingBehindIsToldOnceASecondsRepeatsPassFivePercent)
{
    EncoderPace pace(50);
    std::int64_t now = 1'000'000;
    EXPECT_FALSE(pace.fallsBehind(now)) << "the first look starts the window";
    pace.encoderRepeated(2);  // 2 of 50: under 5 %
    now += 1'000'000;
    EXPECT_FALSE(pace.fallsBehind(now));
    pace.encoderRepeated(3);
    EXPECT_FALSE(pace.fallsBehind(now + 500'000)) << "within the second";
    now += 1'000'000;
    EXPECT_TRUE(pace.fallsBehind(now));
    EXPECT_EQ(pace.encoderRepeats(), 5);
    pace.encoderRepeated(40);
    EXPECT_FALSE(pace.fallsBehind(now + 1'000'000)) << "told once";
}

TEST(EncoderPaceTest, CodecLabels)
{
    EXPECT_STREQ(codecLabel("hevc"), "HEVC");
    EXPECT_STREQ(codecLabel("h264"), "H.264");
    EXPECT_STREQ(codecLabel("vp9"), "vp9");
}

}  // namespace kvn::enc
