/*
 * Checks the rules that turn replay settings and times into values by calling them directly,
 * without a recorder or a file. Sizes, qualities, taps, queue limits, keys and trim cuts come from
 * plain functions, compared with fixed results. The frame clock alone keeps state: a stamp depends
 * on those before it, so the order of the calls in its test matters.
 */
#include "model/replay_source.h"
#include "replay/session_rules.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kvn {
namespace {

TEST(ReplaySessionRules, SizesQualitiesTapsAndQueues)
{
    // Malformed or out-of-range text falls back as a whole: "640x" gives 1920x1080 and does not
    // keep its 640. A readable odd size goes down to even.
    const struct {
        const char* text;
        ReplaySize size;
    } sizes[] = {{"1280x720", {1280, 720}}, {"1281x721", {1280, 720}}, {"abc", {1920, 1080}},
                 {"", {1920, 1080}},       {"640x", {1920, 1080}},     {"0x0", {1920, 1080}},
                 {"-640x360", {1920, 1080}}, {"99999x360", {1920, 1080}}, {"640x360junk", {1920, 1080}}};
    for (const auto& c : sizes)
        EXPECT_EQ(replaySessionSize(c.text), c.size) << c.text;

    EXPECT_EQ(replayQualityScale("LQ"), 10);
    EXPECT_EQ(replayQualityScale("SQ"), 6);
    EXPECT_EQ(replayQualityScale("HQ"), 4);
    EXPECT_EQ(replayQualityScale("Custom"), 4);
    // The number counts only for Custom, raised to at least 1; HQ ignores the 25 and gives 0.
    EXPECT_EQ(replayTargetMbps("Custom", 0.2), 1.0);
    EXPECT_EQ(replayTargetMbps("Custom", 25), 25.0);
    EXPECT_EQ(replayTargetMbps("HQ", 25), 0.0);

    EXPECT_EQ(replayMasterTap(""), (ReplayTap{"Master", 2}));
    EXPECT_EQ(replayMasterTap("Master"), (ReplayTap{"Master", 2}));
    EXPECT_EQ(replayMasterTap("MAB"), (ReplayTap{"MAB", 6}));

    // The product of both arguments, but never under 6: 2 * 50 = 100, while 1 * 0.5 ends at 6.
    EXPECT_EQ(replayQueueLimit(2, 50), 100);
    EXPECT_EQ(replayQueueLimit(0, 50), 6);
    EXPECT_EQ(replayQueueLimit(-3, 50), 6);
    EXPECT_EQ(replayQueueLimit(1, 0.5), 6);
}

TEST(ReplaySessionRules, SessionKeyFollowsTheSettingsThatShapeRecorders)
{
    ReplaySource a;
    a.cameras = {std::string("k1"), std::nullopt, std::string("Output")};
    ReplaySource b = a;
    b.recording = !a.recording;  // switching recording keeps the session
    b.events.push_back({});
    EXPECT_EQ(replaySessionKey(a), replaySessionKey(b));
    b.quality = "SQ";
    EXPECT_NE(replaySessionKey(a), replaySessionKey(b));
    ReplaySource c = a;
    c.cameras[1] = std::string("k2");
    EXPECT_NE(replaySessionKey(a), replaySessionKey(c));
    // An unset camera keeps its empty place in the key, so moving a camera to another slot changes
    // the key.
    EXPECT_NE(replaySessionKey(a).find("|k1||Output"), std::string::npos);
}

TEST(ReplaySessionRules, TrimCutNeverTakesTheNewestMinute)
{
    const double ten = 36000000;  // 10:00:00 in ms of a day
    const double minute = 60000;
    // 10:00 to 10:30: cut at 10:20 (earliest + 20 min comes first).
    EXPECT_EQ(replayTrimCut(ten, ten + 30 * minute), ten + 20 * minute);
    // 10:00 to 10:05: cut at 10:04 (latest - 1 min).
    EXPECT_EQ(replayTrimCut(ten, ten + 5 * minute), ten + 4 * minute);
    // 10:00 to 10:00:30: nothing.
    EXPECT_FALSE(replayTrimCut(ten, ten + 30000));
    // An earliest time of 0 gives no cut, although the span here is ten hours.
    EXPECT_FALSE(replayTrimCut(0, ten));
}

TEST(ReplaySessionRules, FrameClockSmoothsAndRebases)
{
    const double rate = 50, period = 20;  // ms
    ReplayFrameClock clock;
    const double start = 1.7e12;
    EXPECT_DOUBLE_EQ(clock.stamp(100, rate, start), start);
    // Jitter within the frame keeps the predicted times.
    EXPECT_DOUBLE_EQ(clock.stamp(101, rate, start + period + 7), start + period);
    EXPECT_DOUBLE_EQ(clock.stamp(102, rate, start + 2 * period - 6), start + 2 * period);
    // Five periods late restarts the clock on the frame's own time.
    EXPECT_DOUBLE_EQ(clock.stamp(103, rate, start + 8 * period), start + 8 * period);

    // Twenty frames in a row two periods later than predicted move the base by one frame.
    ReplayFrameClock drifting;
    drifting.stamp(0, rate, start);
    double last = 0;
    for (int f = 1; f <= 20; ++f)
        last = drifting.stamp(f, rate, start + (f + 2) * period);
    // Frame 20 was predicted at start + 20 periods; the base moved by one makes it 21. Frame 21
    // keeps to the moved base, at 22, though it arrives at 23.
    EXPECT_DOUBLE_EQ(last, start + 21 * period);
    EXPECT_DOUBLE_EQ(drifting.stamp(21, rate, start + 23 * period), start + 22 * period);
}

}  // namespace
}  // namespace kvn
