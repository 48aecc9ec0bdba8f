// The frame-statistics ring and frame intervals, the records as the render
// log's JSON, and looking inputs up in a frame's snapshot.
#include "render/flywheel.h"
#include "render/frame_stats.h"
#include "render/render_graph.h"
#include "render/render_plan.h"

#include <algorithm>
#include <atomic>
#include <limits>
#include <gtest/gtest.h>
#include <thread>

namespace kvn::test {

namespace {

// Each field set here is derived from t, so a test can work out what a record must hold: t = 5000
// gives render 2, dropped 2 and flags 8. The index is left alone because the ring assigns it.
FrameSample sampleAt(std::int64_t t)
{
    FrameSample s;
    s.t = t;
    s.n = t;
    s.render = float(t % 7);
    s.dropped = std::uint16_t(t % 3);
    s.flags = std::uint8_t(t % 32);
    return s;
}

}  // namespace

TEST(FrameStatsRing, StartsEmptyAndKeepsTheNewestRecordsReadersMayUse)
{
    FrameStats stats;
    EXPECT_TRUE(stats.read().empty());
    EXPECT_EQ(stats.record(0).index.load(), -1);
    EXPECT_FLOAT_EQ(stats.record(0).planAge.load(), -1);

    stats.addOther(5);  // nothing written yet: nowhere to add
    // t counts from 1 and the ring's index from 0, so the record with index i holds t = i + 1.
    for (std::int64_t t = 1; t <= 5000; ++t)
        stats.write(sampleAt(t));
    EXPECT_EQ(stats.writeCount(), 5000);
    const auto all = stats.read();
    ASSERT_EQ(all.size(), FrameStats::kReadable) << "the newest 2032 only";
    EXPECT_EQ(all.front().index, 4999);
    EXPECT_EQ(all.front().t, 5000);
    EXPECT_EQ(all.back().t, 5000 - 2031);
    EXPECT_EQ(all.front().dropped, 5000 % 3);
    EXPECT_EQ(all.front().flags, 5000 % 32);

    EXPECT_EQ(stats.read(10).size(), 10u);
    // The second argument is held against t, not index: t from 4990 to 5000 is 11 records, while
    // indexes 4990 to 4999 would make 10.
    EXPECT_EQ(stats.read(FrameStats::kReadable, 4990).size(), 11u) << "none older than asked for";
}

TEST(FrameStatsRing, OtherTimeGoesToTheNewestRecordAndTinyAmountsAreIgnored)
{
    FrameStats stats;
    stats.write(sampleAt(1));
    stats.write(sampleAt(2));
    stats.addOther(1.5);
    // Below the smallest amount counted. Had it been added, the sum would read 1.77 and not 1.75.
    stats.addOther(0.02);
    stats.addOther(0.25);
    const auto r = stats.read();
    EXPECT_FLOAT_EQ(r[0].other, 1.75f);
    EXPECT_FLOAT_EQ(r[1].other, 0);
    stats.write(sampleAt(3));
    EXPECT_FLOAT_EQ(stats.read()[0].other, 0) << "a new record starts at 0";
}

TEST(FrameStatsRing, ReadersNeverSeeAHalfWrittenRecord)
{
    FrameStats stats;
    std::atomic<bool> enough{false};
    std::thread writer([&] {
        // Writes until the reader has seen enough, so that both run at once.
        for (std::int64_t t = 1; !enough; ++t) {
            FrameSample s;
            s.t = t;
            s.n = t;
            s.render = float(t);
            s.dropped = std::uint16_t(t);
            stats.write(s);
        }
    });
    std::int64_t checked = 0;
    std::int64_t torn = 0;
    while (checked < 1000000) {
        for (const FrameSample& s : stats.read()) {  // the whole ring: the writer laps the oldest
            // The writer puts t into several fields, so a record mixed from two writes disagrees
            // with itself. The whole chain of conditions belongs to the ?: and adds at most 1 per
            // record.
            torn += s.n != s.t || s.index + 1 != s.t || s.dropped != std::uint16_t(s.t) ? 1 : 0;
            ++checked;
        }
    }
    enough = true;
    writer.join();
    EXPECT_EQ(torn, 0);
}

TEST(FrameIntervals, JitterFollowsTheDistanceFromTheFramePeriod)
{
    FrameStats stats;
    // Times are in nanoseconds; at 25 frames a second the period is 40 ms.
    constexpr std::int64_t ms = 1'000'000;
    stats.noteInterval(1000 * ms, 25);
    EXPECT_EQ(stats.frames(), 1);
    EXPECT_DOUBLE_EQ(stats.jitter(), 0) << "the first frame has no interval";
    stats.noteInterval(1040 * ms, 25);
    EXPECT_DOUBLE_EQ(stats.jitter(), 0) << "exactly one period";
    stats.noteInterval(1100 * ms, 25);
    // The interval of 60 ms is 20 ms off the period, and a twentieth of that moves the jitter from
    // 0 to 1.0.
    EXPECT_NEAR(stats.jitter(), 20 * 0.05, 1e-9);
    stats.noteInterval(3000 * ms, 25);
    EXPECT_NEAR(stats.jitter(), 1.0, 1e-9) << "a gap of a second or more leaves it alone";
    EXPECT_EQ(stats.frames(), 4);
}

TEST(FrameStateFind, FindsByKeyNumberAndTitle)
{
    FrameState state;
    const std::vector<std::tuple<std::string, int, std::string>> inputs = {
        {"k-1", 1, "Camera One"}, {"k-2", 2, "camera"}, {"k-3", 12, "Slides"}};
    for (const auto& [key, number, title] : inputs) {
        InputState in;
        in.key = key;
        in.number = number;
        in.title = title;
        // Taken before the push_back, when the size is still the place this input will get.
        state.indexByKey[key] = std::int64_t(state.inputs.size());
        state.inputs.push_back(in);
    }
    // Text is trimmed, then may match a key, a number or a title in any case. "CAMERA" equals the
    // title of k-2 and so beats "Camera One", which merely begins with it; "cam" begins both and
    // goes to the first.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"k-2", "k-2"},     {" 12\t", "k-3"},  {"2", "k-2"},    {"7", ""},
        {"CAMERA", "k-2"},  {"cam", "k-1"},    {"slides", "k-3"}, {"  ", ""},
        {"", ""},           {"Cameras", ""}};
    for (const auto& [text, want] : cases) {
        const InputState* found = state.find(text);
        EXPECT_EQ(found ? found->key : "", want) << '"' << text << '"';
    }
}

TEST(FlywheelTransitions, RunningTransitionsMoveOnByTheirRateAndStopAtTheEnd)
{
    RenderPlan plan;
    plan.main.transition = TransitionPlan{.position = 0.25, .rate = 0.001};  // 1000 ms
    plan.mixes.push_back({.mixKey = "mix", .plan = {.transition = TransitionPlan{.position = 0.5, .rate = 0}}});
    plan.mixes.push_back({.mixKey = "fast", .plan = {.transition = TransitionPlan{.position = 0.9, .rate = 0.01}}});
    plan.mixes.push_back({.mixKey = "still"});
    // The rate is position per millisecond: 40 ms add 0.04 to 0.25, nothing at rate 0, and 0.4 to
    // 0.9, which is held at 1.
    advanceTransitions(plan, 40);
    EXPECT_DOUBLE_EQ(plan.main.transition->position, 0.29);
    EXPECT_DOUBLE_EQ(plan.mixes[0].plan.transition->position, 0.5) << "moved by hand: stays";
    EXPECT_DOUBLE_EQ(plan.mixes[1].plan.transition->position, 1.0);
    EXPECT_FALSE(plan.mixes[2].plan.transition);
}



TEST(RenderGraphJson, RecordsOfTheLastSecondsOldestFirst)
{
    FrameStats stats;
    EXPECT_EQ(renderGraphFrameJson(stats, 10, 0), "[]");
    const std::int64_t ms = 1'000'000;
    // 2000 records stay below the 2032 a reader may use, so the wide spans further down can return
    // them all.
    for (std::int64_t i = 0; i < 2000; ++i) {
        FrameSample s;
        s.t = i * 20 * ms;
        s.n = i + 1;
        s.render = 1.25f;
        s.budget = 20;
        s.dropped = i == 1999 ? 3 : 0;
        s.flags = i == 1999 ? FrameFlywheel : 0;
        stats.write(s);
    }
    // The frame before those three began 65 ms ago and falls outside. The oldest one listed has
    // interval -1, as no listed record precedes it, although the ring holds one.
    const std::int64_t now = 1999 * 20 * ms + 5 * ms;
    // The last 50 ms hold the frames begun 45, 25 and 5 ms before now.
    EXPECT_EQ(renderGraphFrameJson(stats, 0.05, now),
              "[{\"t\":-45.00,\"n\":1998,\"render\":1.250,\"hooks\":0.000,\"other\":0.000,\"interval\":-1.000,"
              "\"budget\":20.000,\"planAge\":-1.00,\"pictureWait\":-1.00,\"dropped\":0,\"flags\":0},"
              "{\"t\":-25.00,\"n\":1999,\"render\":1.250,\"hooks\":0.000,\"other\":0.000,\"interval\":20.000,"
              "\"budget\":20.000,\"planAge\":-1.00,\"pictureWait\":-1.00,\"dropped\":0,\"flags\":0},"
              "{\"t\":-5.00,\"n\":2000,\"render\":1.250,\"hooks\":0.000,\"other\":0.000,\"interval\":20.000,"
              "\"budget\":20.000,\"planAge\":-1.00,\"pictureWait\":-1.00,\"dropped\":3,\"flags\":1}]");
    // Spans too large for the clock take every record; those that are no number or negative none.
    for (double seconds : {1e300, std::numeric_limits<double>::infinity()}) {
        // 1e300 seconds as nanoseconds exceeds 64 bits, and converting such a double to an integer
        // is undefined in C++, so the span has to be limited first.
        const std::string all = renderGraphFrameJson(stats, seconds, now);
        EXPECT_EQ(std::count(all.begin(), all.end(), '{'), 2000) << seconds;
    }
    // NaN makes every ordered comparison false, so a test for a negative span alone would let it
    // through.
    EXPECT_EQ(renderGraphFrameJson(stats, std::numeric_limits<double>::quiet_NaN(), now), "[]");
    EXPECT_EQ(renderGraphFrameJson(stats, -1, now), "[]");
}

}  // namespace kvn::test
