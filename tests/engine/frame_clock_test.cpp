// The frame clock on simulated time: its schedule, its recovery after a
// stall, and genlock pacing with the timer's take-over.
#include "engine_fixture.h"
#include "engine/engine_devices.h"
#include "render/compositor.h"
#include "sources/video_frame.h"

#include <QSignalSpy>
#include <QTest>
#include <cmath>
#include <limits>

namespace kvn::test {
namespace {

class FrameClock : public EngineFixture {
protected:
    // Notes the engine clock of every tick in `ticks`.
    void recordTicks()
    {
        QObject::connect(engine.get(), &Engine::frameRendered, engine.get(), [this] { ticks.push_back(clock->now); });
    }

    std::vector<double> ticks;
};

TEST_F(FrameClock, FiveHundredTicksInTenSecondsAtFiftyFrames)
{
    start();
    QSignalSpy frames(engine.get(), &Engine::frameRendered);
    clock->runUntil(10000.0 - 0.001);
    EXPECT_NEAR(frames.count(), 500, 1);
}

TEST_F(FrameClock, PeriodFollowsTheClockAdjustment)
{
    struct Case {
        const char* format;
        double adjustment;
        double period;
    };
    const double ntsc = 1000.0 / 29.97;
    const Case cases[] = {
        {"NTSC 29.97p", 0, ntsc},
        {"NTSC 29.97p", 36, ntsc * 0.99999},
        {"PAL 50p", -3600, 20.02},
        // A correction of an hour per hour or more would stop the clock; it is held at half.
        {"PAL 50p", 3600000, 10},
        {"PAL 50p", 1e300, 10},
        {"PAL 50p", -1e300, 30},
        {"PAL 50p", std::numeric_limits<double>::quiet_NaN(), 20},
        {"PAL 50p", std::numeric_limits<double>::infinity(), 20},
    };
    for (const Case& c : cases) {
        store.settings.display.frameRate = c.format;
        store.settings.performance.clockAdjustment = c.adjustment;
        engine->pacer().applyRenderSize();
        EXPECT_NEAR(engine->pacer().framePeriod(), c.period, 1e-9) << c.format << " " << c.adjustment;
        EXPECT_GT(engine->pacer().framePeriod(), 0);
    }
}

// Ticks from 120 ms on when the tick at 120 ms takes `stall` ms (50p: 20 ms periods).
std::vector<double> ticksAfterStall(EngineFixture& f, std::vector<double>& ticks, double stall, double until)
{
    bool stalled = false;
    QObject::connect(f.engine.get(), &Engine::frameRendered, f.engine.get(), [&, stall] {
        if (!stalled && f.clock->now == 120) {
            stalled = true;
            f.clock->now += stall;
        }
    });
    f.clock->runUntil(100);
    ticks.clear();
    f.clock->runUntil(until);
    return ticks;
}

TEST_F(FrameClock, LateTickCatchesUpWithImmediateTicks)
{
    start();
    recordTicks();
    // Due at 140 and 160 when the tick ends at 170: both at once, then on the old beat.
    EXPECT_EQ(ticksAfterStall(*this, ticks, 50, 220), (std::vector<double>{120, 170, 170, 180, 200, 220}));
}

TEST_F(FrameClock, StallRestartsTheScheduleWithoutACatchUpBurst)
{
    start();
    recordTicks();
    // More than four periods behind: one tick for the frame that was due, then a new beat.
    EXPECT_EQ(ticksAfterStall(*this, ticks, 300, 500), (std::vector<double>{120, 420, 440, 460, 480, 500}));
}

// The timer fires a little early or late; the sources are told how far
// from the frame's own moment (50p: due at 20 ms), early as well as late.
TEST_F(FrameClock, SourcesTakeTheDueFramesMomentWhenTheTimerFiresEarlyOrLate)
{
    const std::string video = addInput("Video");
    start();
    clock->runUntil(0);
    std::vector<std::int64_t> lateness;
    fake(video)->onTick = [&] { lateness.push_back(engine->sources().sourceFor(video)->tickLateUs); };
    for (const double firedAt : {19.4, 40.0, 63.0}) {
        clock->now = firedAt;
        engine->pacer().onFrameTimer();
    }
    EXPECT_EQ(lateness, (std::vector<std::int64_t>{-600, 0, 3000}));
}

TEST_F(FrameClock, FrameErrorIsLoggedAndTheClockGoesOn)
{
    const std::string video = addInput("Video");
    start();
    fake(video)->onTick = [] { throw std::runtime_error("broken"); };
    QSignalSpy frames(engine.get(), &Engine::frameRendered);
    clock->runUntil(100);
    EXPECT_EQ(fakeSourceLogs()[video].ticks, 6);
    EXPECT_EQ(frames.count(), 0);  // every tick ended at the failing source
    EXPECT_TRUE(clock->armed());
}

TEST_F(FrameClock, FlywheelFrameRestartsTheScheduleFromNow)
{
    qputenv("KVN_RENDER_THREAD", "1");
    start();
    clock->runUntil(0);  // the first plan; the next tick is due at 20
    // The engine is late: the render thread draws the last plan again on its own.
    ASSERT_TRUE(QTest::qWaitFor([&] { return engine->devices().compositor()->flywheelFrames() > 0; }, 10000));
    clock->now = 5;
    engine->pacer().onFrameTimer();
    EXPECT_EQ(clock->due, 25.0);  // one period from now, not 40 on the old schedule
}

class Genlock : public FrameClock {
protected:
    void SetUp() override
    {
        camera = startGenlockedCamera();
        recordTicks();
    }

    void deliver()
    {
        engine->sources().sourceFor(camera)->deliver(std::make_shared<VideoFrame>());
    }

    std::string camera;
};

TEST_F(Genlock, PicturesPaceTheTickAndTheTimerTakesOver)
{
    ASSERT_TRUE(engine->sources().sourceFor(camera)->genlock.load());
    EXPECT_EQ(engine->pacer().genlockHealth(), "");
    // A camera at 25 frames a second, 5 ms after the engine's own beat.
    clock->runUntil(0);
    ticks.clear();
    for (double t = 5; t <= 205; t += 40) {
        clock->runUntil(t);
        deliver();
        settle();
    }
    const std::vector<double> paced = {5, 45, 85, 125, 165, 205};
    EXPECT_EQ(ticks, paced);
    EXPECT_TRUE(engine->pacer().genlockLocked());
    // The pictures stop: 1.5 periods (60 ms) later the timer runs the tick again, then every period.
    ticks.clear();
    clock->runUntil(345);
    const std::vector<double> fallback = {265, 305, 345};
    EXPECT_EQ(ticks, fallback);
    EXPECT_FALSE(engine->pacer().genlockLocked());  // more than two periods since the last picture
}

TEST_F(Genlock, TwoPicturesBeforeTheTickRunOneCatchUpTick)
{
    clock->runUntil(10);
    deliver();
    settle();
    ticks.clear();
    clock->runUntil(50);
    deliver();
    deliver();  // one queued genlock tick for both
    settle();
    EXPECT_EQ(ticks, (std::vector<double>{50, 50}));
}

TEST_F(Genlock, VirtualInputIsPacedByItsSourceAndClearingResumesTheTimer)
{
    const std::string copy = addInput("Camera", "Copy");
    store.patch([&](ProductionState& show) { show.inputs.back().virtualOf = camera; }, true);
    settle();
    engine->pacer().setGenlockInput(copy);
    EXPECT_EQ(engine->pacer().genlockInput(), camera);
    EXPECT_TRUE(engine->sources().sourceFor(camera)->genlock.load());

    clock->runUntil(10);
    deliver();
    settle();  // paced tick at 10; the fallback would come at 70
    clock->runUntil(30);
    ticks.clear();
    engine->pacer().setGenlockInput("");
    EXPECT_FALSE(engine->sources().sourceFor(camera)->genlock.load());
    EXPECT_FALSE(engine->pacer().genlockLocked());
    clock->runUntil(100);
    // Free running again from one period after the last tick.
    EXPECT_EQ(ticks, (std::vector<double>{50, 90}));
}

TEST_F(Genlock, UnhealthyInputDoesNotPace)
{
    store.patch([&](ProductionState& show) { show.inputs.back().fps = 30; }, false);
    engine->pacer().setGenlockInput(camera);
    EXPECT_EQ(engine->pacer().genlockHealth(), "30.00 fps \u2260 25.00 fps");
    clock->runUntil(0);
    ticks.clear();
    clock->runUntil(15);
    deliver();
    settle();
    EXPECT_TRUE(ticks.empty());
}

}  // namespace
}  // namespace kvn::test
