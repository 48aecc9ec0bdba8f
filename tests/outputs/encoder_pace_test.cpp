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
    EXPECT_NEAR(pace.share(), 0.8 * 20.0 / 17.0, 0.02) << "of the frames, at 80 % of the encoder's time";
}

TEST(EncoderPaceTest, APictureStandsEightyMillisecondsAndThreeFramesAtMostWhileBehind)
{
    struct Case {
        double fps;
        int frames;
    };
    for (const Case c : {Case{60, 3}, Case{50, 3}, Case{25, 2}, Case{29.97, 2}, Case{10, 1}, Case{1, 1}})
        EXPECT_EQ(EncoderPace(c.fps).holdFrames(), c.frames) << c.fps;
}

TEST(EncoderPaceTest, PicturesWaitingPastTheBoundLowerTheShareUntilCaughtUp)
{
    // 15 ms a frame of 20 keeps up by its cost; pictures that waited 600 ms
    // in the queue say it does not (others took the processors): half the
    // frames, each picture standing for two, until the wait is back down.
    EncoderPace pace(50);
    for (int i = 0; i < 30; ++i)
        pace.encoded(15'000);
    pace.waited(EncoderPace::kMostWaitUs);
    EXPECT_FALSE(pace.catchingUp());
    EXPECT_NEAR(pace.share(), 0.8 * 20.0 / 15.0, 0.02);
    EXPECT_EQ(pace.holdFrames(), 3);
    pace.waited(2 * EncoderPace::kMostWaitUs);
    EXPECT_TRUE(pace.catchingUp());
    EXPECT_NEAR(pace.share(), 0.5, 0.01);
    EXPECT_EQ(pace.holdFrames(), 3) << "the usual gap still spreads half the frames";
    pace.waited(10 * EncoderPace::kMostWaitUs);
    EXPECT_NEAR(pace.share(), 0.1, 0.01);
    EXPECT_EQ(pace.holdFrames(), 10) << "a picture every tenth frame";
    pace.waited(0);
    EXPECT_FALSE(pace.catchingUp());
    EXPECT_EQ(pace.holdFrames(), 3);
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
