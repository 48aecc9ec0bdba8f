// When the render loop renders: new plans at once while tokens last, the
// last plan again as flywheel frames, frames paced by genlock pictures, and
// what each frame's record says about it. Simulated time throughout.
#include "double_fixture.h"
#include "test_pictures.h"

#include "render/frame_cadence.h"
#include "render/render_switches.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace kvn::test {

namespace {

// Expected times below are milliseconds after this start of the simulated clock.
constexpr std::int64_t T0 = SimulatedClock::kStart;

using Frames = std::vector<std::pair<double, int>>;

}  // namespace

// Tests move the simulated clock, hand over plans and compare the records the compositor wrote.
// The rule behind the expected times is a store of tokens: a frame spends one, one grows back each
// period of 40 ms, and after a long pause no more than three are there. The first plan at T0
// spends the one available, so the next plan can render at +40 ms at the earliest.
class RenderPacing : public CompositorOnDouble {
protected:
    RenderPacing() { scene.frameRate(25).input({.key = "cam"}); }  // a period of 40 ms

    // Starts the thread and renders a first plan at T0, so that the frame rate is known.
    void warmUp()
    {
        start();
        submit(scene.plan("cam"));
        // A failed ASSERT leaves warmUp() but not the test that called it, so the test body still
        // runs on.
        ASSERT_EQ(records().size(), 1u);
    }

    // Times of the frames since `from`, in ms after T0, with their flags.
    std::vector<std::pair<double, int>> framesSince(std::size_t from) const
    {
        // `from` is an index into the records, usually their count before the step under test;
        // after warmUp() that is 1. Exact comparison of the doubles works because the expected
        // times are whole milliseconds.
        std::vector<std::pair<double, int>> out;
        const auto r = records();
        for (std::size_t i = from; i < r.size(); ++i)
            out.emplace_back(double(r[i].t - T0) / kMs, r[i].flags);
        return out;
    }
};

TEST_F(RenderPacing, TheFirstPlanRendersAtOnceAndFlywheelFramesFollowWithoutNewPlans)
{
    warmUp();
    EXPECT_EQ(records()[0].t, T0);
    EXPECT_EQ(records()[0].flags, 0);
    EXPECT_EQ(records()[0].n, 1);

    clock.runUntil(T0 + 40 * kMs);
    submit(scene.plan("cam"));
    EXPECT_EQ(framesSince(1), (Frames{{40, 0}})) << "a token has grown back: the plan renders at once";

    clock.runUntil(T0 + 99 * kMs);
    EXPECT_EQ(records().size(), 2u) << "no flywheel frame before 1.5 periods";
    // The last frame was at +40 ms; 1.5 periods are 60 ms, so the first flywheel frame is due at
    // +100 ms and the next ones a period apart. The longer first wait gives a slightly late plan
    // time to arrive.
    clock.runUntil(T0 + 180 * kMs);
    EXPECT_EQ(framesSince(2), (Frames{{100, FrameFlywheel}, {140, FrameFlywheel}, {180, FrameFlywheel}}));
    EXPECT_EQ(compositor->flywheelFrames(), 3);

    const auto r = records();
    for (std::size_t i = 0; i < r.size(); ++i)
        EXPECT_EQ(r[i].n, std::int64_t(i + 1)) << "frame numbers rise by one a frame";
    // The plan came at +40 ms and is drawn again at +180 ms, hence 140.
    EXPECT_FLOAT_EQ(r.back().planAge, 140) << "a flywheel frame's plan ages";
    EXPECT_FLOAT_EQ(r.back().budget, 40);
    EXPECT_FLOAT_EQ(r.back().pictureWait, -1);
}

TEST_F(RenderPacing, APlanWaitingForATokenIsReplacedByANewerOne)
{
    warmUp();
    clock.runUntil(T0 + 10 * kMs);
    submit(scene.plan("cam"));
    clock.runUntil(T0 + 20 * kMs);
    submit(scene.plan("cam"));
    EXPECT_EQ(records().size(), 1u) << "both wait for a token";

    // The token spent at T0 is back at +40 ms, when the newer plan is 20 ms old. Had both plans
    // been kept, the older one would be drawn here with an age of 30.
    clock.runUntil(T0 + 45 * kMs);
    EXPECT_EQ(framesSince(1), (Frames{{40, 0}}));
    EXPECT_FLOAT_EQ(records().back().planAge, 20) << "only the plan submitted at +20 ms was rendered";
}

TEST_F(RenderPacing, AReadDrawsThePlanWaitingForATokenFirst)
{
    warmUp();
    clock.runUntil(T0 + 10 * kMs);
    compositor->readImage(ViewKind{ViewKind::Output});
    EXPECT_EQ(records().size(), 1u) << "nothing waits: the read draws no frame";

    submit(scene.plan("cam"));
    ASSERT_EQ(records().size(), 1u) << "the plan waits for a token";
    // The read makes the plan render at +10 ms although the next token is not due until +40 ms;
    // otherwise the image would show the state before the last submit.
    compositor->readImage(ViewKind{ViewKind::Output});
    ASSERT_EQ(records().size(), 2u) << "the read waited for the plan handed over before it";
    EXPECT_EQ(records().back().t, T0 + 10 * kMs);
    EXPECT_FLOAT_EQ(records().back().planAge, 0);
    EXPECT_EQ(records().back().flags, 0);
}

TEST_F(RenderPacing, AfterAStallAtMostThreeFramesFollowBackToBack)
{
    warmUp();
    clock.runUntil(T0 + 40 * kMs);
    // Set before the submit, as the stall applies to the frame rendered next.
    compositor->stallRender(300);
    submit(scene.plan("cam"));  // renders at +40 and takes until +340
    EXPECT_FLOAT_EQ(records()[1].render, 300);

    // The stall lasted 7.5 periods, but just three tokens are there to spend. Without that limit a
    // burst of frames would follow each stall.
    for (int i = 0; i < 4; ++i)
        submit(scene.plan("cam"));
    // The flywheel frame that fell due during the stall and two of the plans;
    // the last plan waits for the next token.
    EXPECT_EQ(framesSince(2), (Frames{{340, FrameFlywheel}, {340, 0}, {340, 0}}));
    // One period after +340 ms the next token is there. Four plans gave three frames in total,
    // since a waiting plan is replaced by a newer one.
    clock.runUntil(T0 + 380 * kMs);
    EXPECT_EQ(framesSince(5), (Frames{{380, 0}}));
}

TEST_F(RenderPacing, FramesDearerThanATickStartEveryNthTickEvenly)
{
    warmUp();
    // Every frame takes 100 ms at 40 ms a tick, plans with a new picture come every tick.
    std::int64_t t = T0;
    int level = 0;
    // Advances one tick, sets the cost of the next frame and submits a plan with a new picture.
    // Neighbouring grey levels differ, also where the level wraps from 255 to 0, so no two
    // pictures in a row are equal.
    const auto runTicks = [&](int count, int stallMs) {
        for (int i = 0; i < count; ++i) {
            t += 40 * kMs;
            clock.runUntil(t);
            compositor->stallRender(stallMs);
            const auto grey = std::uint8_t(++level % 256);
            scene.picture("cam", bytesPicture(Rgba, 16, 9, std::array<std::uint8_t, 4>{grey, grey, grey, 255}));
            submit(scene.plan("cam"));
        }
    };
    // These ticks let the cadence learn the cost and are not checked. 100 ms is 2.5 ticks of 40
    // ms, so frames start every third tick, 120 ms apart; the 36 ticks after it give about 12
    // frames, and the test asks for at least 10.
    runTicks(20, 100);
    const std::size_t settled = records().size();
    runTicks(36, 100);
    const Frames frames = framesSince(settled);
    ASSERT_GE(frames.size(), 10u);
    for (std::size_t i = 1; i < frames.size(); ++i) {
        EXPECT_DOUBLE_EQ(frames[i].first - frames[i - 1].first, 120) << "frame " << i << ": every third tick";
        EXPECT_EQ(frames[i].second, 0) << "each frame draws a new plan";
    }

    // Cheap frames again (at first every third tick): once the dear ones are forgotten, every tick.
    runTicks(3 * int(FrameCadence::kWindow) + 6, 0);
    // The run above is sized for frames that at first start every third tick:
    // FrameCadence::kWindow of them need three times as many ticks, and six more are to spare.
    // Settling before the count keeps a frame still under way out of the checked range.
    clock.settle();
    const std::size_t cheap = records().size();
    runTicks(6, 0);
    const Frames again = framesSince(cheap);
    ASSERT_EQ(again.size(), 6u);
    for (std::size_t i = 1; i < again.size(); ++i)
        EXPECT_DOUBLE_EQ(again[i].first - again[i - 1].first, 40);
}

// The expected ticks follow one rule: a typical frame must fit, a dear one may run one tick over,
// and a result of two ticks is given as 1, meaning as soon as possible. For 30 ms frames with a 95
// ms one at 20 ms a tick, the typical frame needs 2 ticks and the dear one 5, less one is 4. For 8
// ms frames with a 45 ms one it is 3 less one, so 2, given as 1.
TEST(FrameCadence, TicksFitTheTypicalFrameAndTheDearOnesWithinATickMore)
{
    struct Case {
        const char* what;
        std::vector<double> busyMs;  // repeated over the window
        double periodMs;
        int ticks;
    };
    const std::vector<Case> cases = {
        {"cheap frames", {5, 12, 18}, 20, 1},
        {"frames inside a tick with headroom", {18}, 20, 1},
        {"frames inside a tick without headroom: as soon as they can", {19}, 20, 1},
        {"now and then a frame a little over a tick", {8, 8, 8, 8, 26}, 20, 1},
        {"now and then a frame over two ticks", {8, 8, 8, 8, 45}, 20, 1},
        {"frames of two ticks and a half", {48}, 20, 3},
        {"within two ticks, dear ones past four", {30, 30, 30, 30, 95}, 20, 4},
        {"dear frames", {45, 50, 54}, 20, 3},
        {"the dear ones more than a tick dearer", {45, 45, 45, 45, 90}, 20, 4},
        {"at 25 frames a second", {50}, 40, 1},
        {"at 25 frames a second, dearer", {100}, 40, 3},
        {"no frame rate", {50}, 0, 1},
        {"time that is no number", {std::nan("")}, 20, 1},
    };
    for (const Case& c : cases) {
        FrameCadence cadence;
        // Repeats the pattern until the whole window is filled, so that the result rests on these
        // costs alone.
        for (std::size_t i = 0; i < FrameCadence::kWindow; ++i)
            cadence.note(c.busyMs[i % c.busyMs.size()], c.periodMs);
        EXPECT_EQ(cadence.ticks(), c.ticks) << c.what;
    }

    FrameCadence slow;
    for (std::size_t i = 0; i < FrameCadence::kWindow; ++i)
        slow.note(10, 20);
    for (int i = 0; i < 12; ++i) {
        const int before = slow.ticks();
        // Six frames just short of a tick, then six of 45 ms, on top of a window of cheap ones.
        // The bound is checked after each note, so a jump in between would show even though the
        // end result is 1.
        slow.note(i < 6 ? 19 : 45, 20);
        EXPECT_LE(slow.ticks(), std::max(before + 1, i < 6 ? 2 : 4))
            << "a tick slower a frame, or a tick past the frame, at most";
    }
    // The 45 ms frames count as the dear ones here: 3 ticks less one is 2, which is given as 1.
    EXPECT_EQ(slow.ticks(), 1) << "frames within two ticks: as soon as they can";
    // A frame of 2000 ms would need 100 ticks, so the upper limit decides the result.
    for (int i = 0; i < 7; ++i)
        slow.note(2000, 20);
    EXPECT_EQ(slow.ticks(), FrameCadence::kMostTicks) << "a far slower machine at once; no more than a second or so";
    for (std::size_t i = 0; i < FrameCadence::kWindow; ++i)
        slow.note(5, 20);
    EXPECT_EQ(slow.ticks(), 1) << "and faster at once";

    FrameCadence stalls;
    EXPECT_EQ(stalls.ticks(), 1) << "none yet";
    for (std::size_t i = 0; i < FrameCadence::kWindow; ++i)
        stalls.note(i == 3 || i == 9 ? 500 : 10, 20);
    EXPECT_EQ(stalls.ticks(), 1) << "two stalls are passed over";
    // This note pushes out the one from i = 0, so the stalls from i = 3 and i = 9 are still in the
    // window beside it.
    stalls.note(500, 20);
    EXPECT_EQ(stalls.ticks(), 1) << "a third is not, but slows cheap frames to two ticks at most: as soon as they can";

    FrameCadence forgets;
    for (int i = 0; i < 3; ++i)
        forgets.note(95, 20);
    // One dear frame more than the two that are passed over. The loop stops at the point where the
    // window is just full with the three dear frames still in it: 95 ms needs 5 ticks, less one is
    // 4. The next note pushes out the first of them, the other two are passed over, and the 30 ms
    // frames give 2 ticks, reported as 1.
    for (std::size_t i = 0; i + 1 < FrameCadence::kWindow - FrameCadence::kPassedOver; ++i)
        forgets.note(30, 20);
    EXPECT_EQ(forgets.ticks(), 4) << "dear frames are remembered for a while";
    forgets.note(30, 20);
    EXPECT_EQ(forgets.ticks(), 1) << "and then forgotten";
}

TEST_F(RenderPacing, GenlockPicturesPaceTheFramesAndMissingOnesAreCovered)
{
    warmUp();
    compositor->setGenlock(true);
    clock.runUntil(T0 + 10 * kMs);
    compositor->genlockPicture();
    clock.settle();
    // The picture decides when the frame is rendered, not what it shows: no plan has come since
    // T0, so the last one is drawn again and the flywheel flag stands beside the genlock flags.
    EXPECT_EQ(framesSince(1), (Frames{{10, FrameGenlockActive | FrameGenlockPicture | FrameFlywheel}}));
    EXPECT_FLOAT_EQ(records().back().pictureWait, 0);

    clock.runUntil(T0 + 20 * kMs);
    submit(scene.plan("cam"));
    EXPECT_EQ(records().size(), 2u) << "a plan waits for the next genlock picture";
    clock.runUntil(T0 + 50 * kMs);
    compositor->genlockPicture();
    clock.settle();
    EXPECT_EQ(framesSince(2), (Frames{{50, FrameGenlockActive | FrameGenlockPicture}}));
    EXPECT_DOUBLE_EQ(compositor->msSinceGenlockPicture(), 0);

    // No more pictures: a frame two periods after the last one, then one a period.
    clock.runUntil(T0 + 140 * kMs);
    submit(scene.plan("cam"));
    clock.runUntil(T0 + 170 * kMs);
    const int covered = FrameGenlockActive | FrameGenlockNoPicture;
    // The last picture came at +50 ms, so two periods later is +130 ms, before the new plan
    // exists: a flywheel frame. The plan from +140 ms is drawn by the next covering frame at +170
    // ms, which therefore lacks that flag.
    EXPECT_EQ(framesSince(3), (Frames{{130, covered | FrameFlywheel}, {170, covered}}));

    // Pictures faster than the tokens allow: the second is skipped but still
    // moves the next frame to two periods after it.
    clock.runUntil(T0 + 171 * kMs);
    compositor->genlockPicture();
    clock.settle();
    clock.runUntil(T0 + 172 * kMs);
    compositor->genlockPicture();
    clock.settle();
    clock.runUntil(T0 + 260 * kMs);
    // The picture at +172 ms gets no frame of its own, but the wait counts from it: 172 + 80 =
    // 252. Counted from +171 ms it would be 251.
    EXPECT_EQ(framesSince(5), (Frames{{171, FrameGenlockActive | FrameGenlockPicture | FrameFlywheel},
                                      {252, covered | FrameFlywheel}}));
}

TEST_F(RenderPacing, GenlockIsIgnoredWithoutARenderThreadAndPicturesWhileItIsOff)
{
    compositor->setGenlock(true);
    EXPECT_FALSE(compositor->genlockMode());
    // The request made before the thread ran is not remembered: after the start genlock is still
    // off.
    start();
    compositor->genlockPicture();  // genlock off: nothing to render
    clock.settle();
    EXPECT_TRUE(records().empty());
    // A picture that comes while genlock is off is not timed either; 1e9 is the value given when
    // none has been noted.
    EXPECT_DOUBLE_EQ(compositor->msSinceGenlockPicture(), 1e9);
}

TEST_F(RenderPacing, WithoutARenderThreadEveryPlanRendersInsideSubmit)
{
    for (int i = 0; i < 3; ++i) {
        clock.sleepFor(40 * kMs);
        // Calls the compositor itself, as no render thread runs: the frame is finished when
        // submit() returns. That is why each record has the inline flag and a plan age of 0, and
        // why no flywheel frames appear between the plans.
        compositor->submit(scene.plan("cam"));
    }
    const auto r = records();
    ASSERT_EQ(r.size(), 3u);
    for (std::size_t i = 0; i < r.size(); ++i) {
        EXPECT_EQ(r[i].n, std::int64_t(i + 1));
        EXPECT_EQ(r[i].flags, FrameInline);
        EXPECT_FLOAT_EQ(r[i].pictureWait, -1);
        EXPECT_FLOAT_EQ(r[i].planAge, 0);
    }
    EXPECT_EQ(compositor->flywheelFrames(), 0);
    EXPECT_EQ(compositor->frameStats().frames(), 3);
}

TEST_F(RenderPacing, StoppingEndsTheLoopWithoutRenderingAPendingPlan)
{
    warmUp();
    clock.runUntil(T0 + 10 * kMs);
    submit(scene.plan("cam"));  // waits for a token
    compositor->stopRenderThread();
    // A second stop finds no running thread and must change nothing.
    compositor->stopRenderThread();
    EXPECT_FALSE(compositor->renderThreadRunning());
    EXPECT_EQ(records().size(), 1u);
    EXPECT_EQ(gpu.owner, QThread::currentThread()) << "the device is handed back";

    // The restart needs the device back on this thread: RecordingGpu counts a moveToThread() from
    // a thread that does not own it, which the check of wrongThread below would show.
    start();  // and it starts again
    EXPECT_TRUE(compositor->renderThreadRunning());
    EXPECT_EQ(gpu.wrongThread, 0) << "the device was only used by the thread that owned it";
}

// The thread and poll switches are turned off by exactly "0", so "00" and an empty value leave
// them on, as does an unset variable (nullptr). The time-critical switch is turned off by
// "abovenormal" in lower case; the comparison minds the case.
TEST(RenderSwitches, EnvironmentValuesAreReadExactly)
{
    EXPECT_TRUE(renderThreadSwitch(nullptr));
    EXPECT_TRUE(renderThreadSwitch("1"));
    EXPECT_TRUE(renderThreadSwitch(""));
    EXPECT_FALSE(renderThreadSwitch("0"));
    EXPECT_FALSE(timeCriticalSwitch("abovenormal"));
    EXPECT_TRUE(timeCriticalSwitch("AboveNormal"));
    EXPECT_TRUE(timeCriticalSwitch(""));
    EXPECT_TRUE(timeCriticalSwitch(nullptr));
    EXPECT_FALSE(glPollSwitch("0"));
    EXPECT_TRUE(glPollSwitch("00"));
    EXPECT_TRUE(glPollSwitch(nullptr));
}

}  // namespace kvn::test
