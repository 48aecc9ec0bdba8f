// The watch over a plug-in's process calls: blocks that come back in time,
// late blocks that pass dry, a plug-in given up when it stops answering or
// throws, and the thread of a call that never returns left where it hangs.
// Then the same through the wrapper with our faulty test plug-ins.
#include "audio/vst/process_watch.h"
#include "audio/vst/vst_plugin.h"
#include "model/audio_processing.h"
#include "vst_test_support.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

namespace kvn::vst {

namespace {

using Outcome = ProcessWatch::Outcome;
using Fault = ProcessWatch::Fault;
using namespace std::chrono_literals;

constexpr ProcessWatch::Limits kQuick{20'000'000, 300'000'000};  // 20 ms a block, given up after 0.3 s

struct Sound {
    std::array<float, 480> left{};
    std::array<float, 480> right{};
    explicit Sound(float v) { left.fill(v), right.fill(v); }
};

// A body that doubles the sound, and blocks while `hold` is set.
struct Doubler {
    std::atomic<bool> hold{false};
    std::atomic<int> calls{0};
    ProcessWatch::Body body()
    {
        return [this](float* l, float* r, int n) {
            ++calls;
            while (hold)
                std::this_thread::sleep_for(1ms);
            for (int i = 0; i < n; ++i)
                l[i] *= 2, r[i] *= 2;
        };
    }
};

}  // namespace

TEST(ProcessWatch, AnsweredBlocksCarryTheOutputLongOnesInPieces)
{
    Doubler d;
    ProcessWatch watch(d.body(), test::kPatientProcess);
    Sound b(0.25f);
    EXPECT_EQ(watch.run(b.left.data(), b.right.data(), 480), Outcome::Answered);
    EXPECT_EQ(b.left[479], 0.5f);
    EXPECT_EQ(b.right[0], 0.5f);

    std::vector<float> left(ProcessWatch::kMostFrames * 2 + 100, 1.0f), right = left;
    EXPECT_EQ(watch.run(left.data(), right.data(), int(left.size())), Outcome::Answered);
    EXPECT_EQ(left.back(), 2.0f);
    EXPECT_EQ(d.calls, 1 + 3);
    EXPECT_EQ(watch.fault(), Fault::None);
}

TEST(ProcessWatch, ALateBlockPassesDryAndTheNextWaitsNoLonger)
{
    Doubler d;
    ProcessWatch watch(d.body(), {5'000'000, 10'000'000'000});
    d.hold = true;
    Sound b(0.25f);
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(watch.run(b.left.data(), b.right.data(), 480), Outcome::Dry);
    EXPECT_EQ(b.left[0], 0.25f) << "unchanged";
    EXPECT_EQ(watch.run(b.left.data(), b.right.data(), 480), Outcome::Dry) << "still in the earlier block";
    EXPECT_LT(clock.elapsed(), 1000) << "two blocks took the first one's budget, not the call";
    // The first block reaches the plug-in once its thread runs, which a
    // loaded machine may delay past the block's budget; the second never does.
    QElapsedTimer started;
    started.start();
    while (d.calls == 0 && started.elapsed() < 20000)
        std::this_thread::sleep_for(1ms);
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(d.calls, 1) << "not handed over while busy";
    d.hold = false;
    // Blocks keep coming at the mix's pace until the thread has left the held
    // call, however long a loaded machine keeps it from running.
    ASSERT_TRUE([&] {
        clock.restart();
        while (clock.elapsed() < 20000) {
            Sound next(1.0f);
            if (watch.run(next.left.data(), next.right.data(), 480) == Outcome::Answered)
                return next.left[0] == 2.0f;
            std::this_thread::sleep_for(10ms);
        }
        return false;
    }()) << "back once the plug-in answers";
    EXPECT_EQ(watch.fault(), Fault::None) << "late for less than its patience";
}

TEST(ProcessWatch, APlugInThatStopsAnsweringIsGivenUpAndLeftInItsCall)
{
    Doubler d;
    d.hold = true;
    auto watch = std::make_unique<ProcessWatch>(d.body(), kQuick);
    Sound b(0.25f);
    EXPECT_EQ(watch->run(b.left.data(), b.right.data(), 480), Outcome::Dry);
    QElapsedTimer clock;
    clock.start();
    Outcome outcome = Outcome::Dry;
    while (outcome == Outcome::Dry && clock.elapsed() < 10000) {
        std::this_thread::sleep_for(10ms);
        outcome = watch->run(b.left.data(), b.right.data(), 480);
    }
    EXPECT_EQ(outcome, Outcome::GivenUp);
    EXPECT_GE(clock.elapsed(), 250) << "not before its patience ran out";
    EXPECT_EQ(watch->fault(), Fault::StoppedAnswering);
    EXPECT_TRUE(watch->inCall());
    EXPECT_FALSE(watch->stop(false)) << "a thread inside its call is not joined";
    watch->demote();
    watch.reset();  // left running, detached
    d.hold = false;
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(d.calls, 1) << "a thread let go takes no further block";
}

TEST(ProcessWatch, AThrowingCallIsGivenUpAtOnce)
{
    ProcessWatch watch([](float*, float*, int) { throw std::runtime_error("a plug-in's failure"); }, kQuick);
    Sound b(0.25f);
    EXPECT_EQ(watch.run(b.left.data(), b.right.data(), 480), Outcome::GivenUp);
    EXPECT_EQ(watch.fault(), Fault::Threw);
    EXPECT_EQ(b.left[0], 0.25f);
    EXPECT_EQ(watch.run(b.left.data(), b.right.data(), 480), Outcome::GivenUp);
    EXPECT_TRUE(watch.stop());
}

TEST(ProcessWatch, AStoppedWatchPassesBlocksDry)
{
    Doubler d;
    ProcessWatch watch(d.body(), kQuick);
    EXPECT_TRUE(watch.stop());
    Sound b(0.25f);
    EXPECT_EQ(watch.run(b.left.data(), b.right.data(), 480), Outcome::Dry);
    EXPECT_EQ(d.calls, 0);
}

// The wrapper: a plug-in that stalls or throws in its call is bypassed, and
// an unload never waits for it.
TEST(ProcessWatch, TheWrapperBypassesAFaultyPlugInAndUnloadsWithoutWaiting)
{
    VstPlugin::setProcessLimits(kQuick);
    for (const char* name : {"KvnStall", "KvnThrow"}) {
        std::string error;
        std::shared_ptr<VstPlugin> plugin = VstPlugin::load("master", test::slotOf(name), &error);
        ASSERT_TRUE(plugin) << error;
        Sound b(0.25f);
        plugin->process(b.left.data(), b.right.data(), 480);
        EXPECT_EQ(plugin->processFault(), Fault::None) << name;
        ASSERT_TRUE(plugin->setParameter(1, 1.0));
        QElapsedTimer clock;
        clock.start();
        while (plugin->processFault() == Fault::None && clock.elapsed() < 10000) {
            Sound next(0.25f);
            plugin->process(next.left.data(), next.right.data(), 480);
            EXPECT_EQ(next.left[0], 0.25f) << name << ": the sound passes";
            std::this_thread::sleep_for(5ms);
        }
        EXPECT_EQ(plugin->processFault(), std::string(name) == "KvnStall" ? Fault::StoppedAnswering : Fault::Threw);
        EXPECT_TRUE(plugin->parameters().empty()) << name << ": nothing more is asked of it";
        clock.restart();
        plugin->unload();
        plugin.reset();
        EXPECT_LT(clock.elapsed(), 500) << name << ": unloaded without waiting";
    }
    VstPlugin::setProcessLimits(test::kPatientProcess);
}

}  // namespace kvn::vst
