// The engine's own interface: thread lifecycle, configuration hand-over,
// taps, meters, ducking, listen, device outputs, status and the clocked loop.
#include "mix_fixture.h"

#include "audio/audio_device_out.h"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <thread>

namespace kvn {
using test::MixRig;

namespace {

// A playback device that records what it is fed and where it is closed.
struct FakeDevice : AudioDeviceOut {
    explicit FakeDevice(std::string name, std::vector<std::string>* closed) : name(std::move(name)), closed(closed)
    {
        ok = !this->name.starts_with("Broken");
        if (!ok)
            error = "Unable to open audio output " + this->name;
    }
    ~FakeDevice() override
    {
        if (closed)
            closed->push_back(name);
        closedOn = std::this_thread::get_id();
    }
    void write(const float* frames, int count) override
    {
        blocks += 1;
        lastCount = count;
    }

    std::string name;
    std::vector<std::string>* closed;
    std::atomic<int> blocks{0};
    std::atomic<int> lastCount{0};
    inline static std::thread::id closedOn;
};

// A clock whose time moves only when the loop sleeps (or a block says so).
struct FakeClock {
    std::int64_t now = 1'000'000'000;
    std::vector<std::int64_t> sleeps;
    std::function<void()> onWake;

    MixClock clock()
    {
        return {[this] { return now; },
                [this](std::int64_t deadline) {
                    sleeps.push_back(deadline);
                    now = std::max(now, deadline);
                    if (onWake)
                        onWake();
                }};
    }
};

constexpr std::int64_t kMs = 1'000'000;

}  // namespace

TEST(AudioEngine, StartsOnceAndStopsOnce)
{
    AudioEngine engine;
    engine.stop();  // before start: nothing
    EXPECT_FALSE(engine.running());
    engine.start();
    engine.start();
    EXPECT_TRUE(engine.running());
    engine.stop();
    engine.stop();
    EXPECT_FALSE(engine.running());
}

TEST(AudioEngine, TheMixThreadRunsAHundredBlocksASecond)
{
    AudioEngine engine;
    auto config = std::make_shared<MixConfig>();
    engine.setConfig(config);
    auto master = engine.addTap("Master", 2);
    const auto start = std::chrono::steady_clock::now();
    engine.start();
    std::this_thread::sleep_for(std::chrono::seconds(2));
    engine.stop();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double perSecond = double(engine.status().blocks) / seconds;
    EXPECT_GT(perSecond, 60.0);
    EXPECT_LT(perSecond, 130.0);
    EXPECT_GT(master->ring.available(), 0u);
}

TEST(AudioEngine, UntilTheFirstConfigurationNothingIsMixed)
{
    AudioEngine engine;
    auto master = engine.addTap("Master", 2);
    engine.mixOnce();
    engine.mixOnce();
    EXPECT_EQ(engine.status().blocks, 2);
    EXPECT_EQ(master->ring.available(), 0u);
    engine.setConfig(nullptr);  // changes nothing
    engine.mixOnce();
    EXPECT_EQ(master->ring.available(), 0u);
}

TEST(AudioEngine, OfTwoConfigurationsWithinABlockOnlyTheSecondIsMixed)
{
    MixRig rig;
    rig.addConstant("in", {0.5f, 0.5f});
    auto first = std::make_shared<MixConfig>(rig.config);
    first->strips.front().audio.volume = 50;
    std::weak_ptr<MixConfig> firstAlive = first;
    rig.engine.setConfig(std::move(first));
    rig.apply();
    EXPECT_TRUE(firstAlive.expired());  // released without ever being mixed
    auto post = rig.engine.addTap("ch:in", 2);
    rig.run(2);
    EXPECT_FLOAT_EQ(test::tail(test::drain(*post), 480).left[0], 0.5f);
}

TEST(AudioEngine, AReplacedConfigurationIsFreedOnTheCallersSide)
{
    MixRig rig;
    rig.addConstant("in", {0.5f, 0.5f});
    rig.apply();
    rig.run(1);
    // The mix thread holds the configuration (and its ring); dropping it is
    // left to this side.
    std::weak_ptr<AudioRing> ring = rig.config.strips.front().ring;
    rig.config.strips.clear();
    rig.generators.clear();
    rig.apply();
    rig.engine.mixOnce();
    EXPECT_FALSE(ring.expired());  // the mix thread let go, but did not free it
    rig.engine.status();
    EXPECT_TRUE(ring.expired());
}

TEST(AudioEngine, DucksAndListen)
{
    AudioEngine engine;
    EXPECT_EQ(engine.duckGain("a"), 1.0f);
    engine.setDuck("a", 0.25f);
    EXPECT_EQ(engine.duckGain("a"), 0.25f);
    engine.setDuck("a", 1.0000005f);  // counts as 1: the entry goes
    EXPECT_EQ(engine.duckGain("a"), 1.0f);
    engine.setDuck("a", -0.5f);
    EXPECT_EQ(engine.duckGain("a"), 0.0f);

    EXPECT_EQ(engine.listen(), std::pair(std::string(), -1));
    engine.setListen("a", 3);
    EXPECT_EQ(engine.listen(), std::pair(std::string("a"), 3));
    engine.setListen("a", -1);
    EXPECT_EQ(engine.listen(), std::pair(std::string(), -1));
    engine.setListen("", 2);
    EXPECT_EQ(engine.listen(), std::pair(std::string(), -1));
}

TEST(AudioEngine, MetersByNameAndTapsAddedTwice)
{
    AudioEngine engine;
    auto a = engine.meters("a");
    EXPECT_EQ(engine.meters("a"), a);
    a->outputPeak[0] = 0.5f;
    engine.dropMeters("a");
    auto fresh = engine.meters("a");
    EXPECT_NE(fresh, a);
    EXPECT_EQ(fresh->outputPeak[0].load(), 0.0f);
    EXPECT_EQ(a->outputPeak[0].load(), 0.5f);  // the holder keeps its own

    engine.setConfig(std::make_shared<MixConfig>());
    auto tap = engine.addTap("Master", 2);
    auto other = engine.addTap("Headphones", 2);
    engine.removeTap(nullptr);
    engine.mixOnce();
    EXPECT_EQ(tap->ring.available(), 480u);
    EXPECT_EQ(other->ring.available(), 480u);
    // A tap entered twice gets the block twice, and leaves with both entries.
    tap->ring.discardWaiting();
    other->ring.discardWaiting();
    engine.removeTap(tap);
    engine.mixOnce();
    EXPECT_EQ(tap->ring.available(), 0u);
    EXPECT_EQ(other->ring.available(), 480u);
}

TEST(AudioEngine, DeviceOutputsOpenReplaceAndCloseOnTheCallersSide)
{
    AudioEngine engine;
    std::vector<std::string> closed;
    engine.setDeviceOpener([&](const std::string& name, const std::string& selection) {
        return std::make_shared<FakeDevice>(name + "/" + selection, &closed);
    });
    auto config = std::make_shared<MixConfig>();
    config->buses[1].used = true;
    engine.setConfig(config);
    engine.start();

    engine.setDeviceOutput("master", "Speakers", "1 + 2");
    engine.setDeviceOutput("A", "Phones", "3 + 4");
    engine.setDeviceOutput("B", "Phones", "5 + 6");  // bus B is not used: nothing is fed
    engine.setDeviceOutput("nowhere", "Speakers", "1 + 2");  // no such output key
    EXPECT_EQ(engine.status().deviceUnderruns,
              (std::map<std::string, std::int64_t>{{"A", 0}, {"B", 0}, {"master", 0}}));

    // A device that fails to open leaves the key without one; the old one is
    // closed here, before the call returns, once the mix thread let go of it.
    engine.setDeviceOutput("master", "Broken", "1 + 2");
    EXPECT_EQ(closed, std::vector<std::string>({"Broken/1 + 2", "Speakers/1 + 2"}));
    EXPECT_EQ(FakeDevice::closedOn, std::this_thread::get_id());
    engine.setDeviceOutput("A", "None", "");
    engine.setDeviceOutput("B", "Enabled", "");
    EXPECT_EQ(closed.size(), 4u);
    EXPECT_TRUE(engine.status().deviceUnderruns.empty());
    engine.stop();
}

TEST(AudioEngine, ADeviceTheMixThreadStillHoldsIsNeverClosedByIt)
{
    MixRig rig;
    std::vector<std::string> closed;
    rig.engine.setDeviceOpener(
        [&](const std::string& name, const std::string&) { return std::make_shared<FakeDevice>(name, &closed); });
    rig.apply();
    rig.engine.setDeviceOutput("headphones", "Phones", "");
    rig.run(1);  // the mix side now holds the device

    // No block runs to let go of it: after 200 ms the call gives up waiting.
    rig.engine.setDeviceOutput("headphones", "None", "");
    EXPECT_TRUE(closed.empty());
    rig.run(1);  // the mix side moves on and lets go, but does not close it
    EXPECT_TRUE(closed.empty());
    rig.engine.status();  // the next call on this side does
    EXPECT_EQ(closed, std::vector<std::string>({"Phones"}));
}

TEST(AudioEngine, TheRunningThreadFeedsDevicesAndStopClosesThem)
{
    AudioEngine engine;
    std::vector<std::string> closed;
    std::shared_ptr<FakeDevice> device;
    engine.setDeviceOpener([&](const std::string& name, const std::string&) {
        device = std::make_shared<FakeDevice>(name, &closed);
        return device;
    });
    auto config = std::make_shared<MixConfig>();
    config->buses[0].testSignal = 1;
    engine.setConfig(config);
    engine.setDeviceOutput("master", "Speakers", "");
    engine.start();
    while (device->blocks < 5)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(device->lastCount, 480);
    std::weak_ptr<FakeDevice> alive = device;
    device.reset();
    engine.stop();
    EXPECT_TRUE(alive.expired());
    EXPECT_EQ(closed, std::vector<std::string>({"Speakers"}));
    EXPECT_EQ(FakeDevice::closedOn, std::this_thread::get_id());
}

TEST(MixLoop, BlocksFollowTheClockAndALateBlockRestartsTheSchedule)
{
    AudioEngine engine;
    FakeClock fake;
    const std::int64_t start = fake.now;
    engine.setClock(fake.clock());
    int block = 0;
    fake.onWake = [&] {
        if (++block == 3)
            fake.now += 60 * kMs;  // the next block takes 60 ms
    };
    engine.runBlocks(6);
    const std::int64_t late = start + 3 * 10 * kMs + 60 * kMs;
    EXPECT_EQ(fake.sleeps, (std::vector<std::int64_t>{start + 10 * kMs, start + 20 * kMs, start + 30 * kMs, late,
                                                       late + 10 * kMs, late + 20 * kMs}));
    const AudioEngine::Status status = engine.status();
    EXPECT_EQ(status.blocks, 6);
    EXPECT_EQ(status.lateBlocks, 1);
}

TEST(MixLoop, ABlockEndingExactlyFiftyMillisecondsAfterItsStartIsNotLate)
{
    for (const auto& [took, late] : {std::pair(50 * kMs, 0), std::pair(50 * kMs + 1, 1)}) {
        AudioEngine engine;
        FakeClock fake;
        engine.setClock(fake.clock());
        int wakes = 0;
        fake.onWake = [&, took = took] {
            if (++wakes == 1)
                fake.now += took;  // the second block
        };
        engine.runBlocks(3);
        EXPECT_EQ(engine.status().lateBlocks, late) << took;
    }
}

TEST(MixLoop, ALiveInputPrimesThenPlaysOnTheInjectedClock)
{
    // A capture device delivering 480 frames every 10 ms of its own time.
    MixRig rig;
    FakeClock fake;
    rig.engine.setClock(fake.clock());
    test::Generator device;  // fed by the clock, not per block
    auto ring = device.ring;
    device.constants = {0.5f, 0.5f};
    MixConfig::Strip& strip = rig.addStrip("cam", ring);
    strip.live = true;
    rig.apply();
    auto post = rig.engine.addTap("ch:cam", 2);
    std::vector<std::uint64_t> waiting;
    device.feed(480);
    fake.onWake = [&] {
        waiting.push_back(ring->available());
        device.feed(480);
    };
    rig.engine.runBlocks(60);

    const test::Stereo out = test::drain(*post);
    ASSERT_EQ(out.frames(), 60u * 480u);
    EXPECT_EQ(test::peak(out.left, 0, 29 * 480), 0.0);  // 29 silent blocks while the history fills
    EXPECT_EQ(*std::min_element(out.left.begin() + 29 * 480, out.left.end()), 0.5f);  // then never short
    for (std::size_t b = 29; b < waiting.size(); ++b)
        EXPECT_EQ(waiting[b], 480u) << b;  // two blocks buffered before each read
}

}  // namespace kvn
