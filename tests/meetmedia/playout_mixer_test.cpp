// The meeting's audio clock: priming, short queues, overflow, sums, and
// the clock thread on a stepped clock, flushing denormals.
#include "meetings/media/playout_mixer.h"
#include "event_wait.h"
#include "manual_clock.h"
#include "platform/denormals.h"

#include <gtest/gtest.h>

namespace kvn::telemost {
namespace {

// Interleaved stereo, hence two floats a frame. The constant value lets a mixed sample be checked
// as a plain sum.
std::vector<float> sound(size_t frames, float value)
{
    return std::vector<float>(2 * frames, value);
}

TEST(MixQueues, PrimingShortQueuesAndSums)
{
    MixQueues queues;
    std::vector<float> block(2 * MixQueues::kBlockFrames);
    const std::vector<float> thirtyMs = sound(1440, 0.5f);
    queues.push("a", thirtyMs.data(), 1440);
    EXPECT_FALSE(queues.mix(block.data()));  // 30 ms: not heard yet
    const std::vector<float> tenMs = sound(480, 0.5f);
    queues.push("a", tenMs.data(), 480);
    EXPECT_TRUE(queues.mix(block.data()));  // 40 ms: 10 ms a tick
    // 1920 frames were queued and one block of 480 taken, which leaves 1440 frames of two floats.
    EXPECT_EQ(queues.queuedFloats("a"), 2u * 1440);

    // Full scale from two participants sums above 1.0, unclipped.
    const std::vector<float> loud = sound(1920, 0.9f);
    // "b" arrives with its full 40 ms and is heard on the next tick. "a" is down to 30 ms but
    // stays audible, since the 40 ms are needed to start, not to go on: 0.5 + 0.9 = 1.4.
    queues.push("b", loud.data(), 1920);
    ASSERT_TRUE(queues.mix(block.data()));
    EXPECT_FLOAT_EQ(block[0], 1.4f);
    EXPECT_FLOAT_EQ(block.back(), 1.4f);
}

TEST(MixQueues, SevenMsThenZerosThenWaitsAgain)
{
    MixQueues queues;
    std::vector<float> block(2 * MixQueues::kBlockFrames);
    const std::vector<float> primed = sound(1920 + 336, 0.25f);  // 40 ms + 7 ms
    queues.push("a", primed.data(), primed.size() / 2);
    // Four ticks use up 1920 of the 2256 frames and leave 336 for the fifth.
    for (int tick = 0; tick < 4; ++tick)
        ASSERT_TRUE(queues.mix(block.data()));
    ASSERT_TRUE(queues.mix(block.data()));  // the last 7 ms, then zeros
    // Frame 335 is the last one with sound and frame 336 the first filled with zero; the factor 2
    // picks the left sample.
    EXPECT_FLOAT_EQ(block[2 * 335], 0.25f);
    EXPECT_FLOAT_EQ(block[2 * 336], 0.0f);
    const std::vector<float> twenty = sound(960, 0.25f);
    queues.push("a", twenty.data(), 960);
    EXPECT_FALSE(queues.mix(block.data()));  // waiting for 40 ms again
}

TEST(MixQueues, OverflowKeepsTheNewest200Ms)
{
    MixQueues queues;
    const std::vector<float> first = sound(48001, 0.1f);  // 96,002 floats
    queues.push("a", first.data(), 48001);
    const std::vector<float> next = sound(480, 0.2f);
    queues.push("a", next.data(), 480);
    EXPECT_EQ(queues.queuedFloats("a"), MixQueues::kKeptFloats + 960);

    // The limit is exceeded above 96,000 floats, not at it, and is tested before new sound is
    // appended. So 96,000 stay whole and grow to 96,960, while the 96,002 above were cut to
    // kKeptFloats before their 960 were added.
    MixQueues exact;
    const std::vector<float> full = sound(48000, 0.1f);  // exactly 96,000
    exact.push("a", full.data(), 48000);
    exact.push("a", next.data(), 480);
    EXPECT_EQ(exact.queuedFloats("a"), 96000u + 960);
}

TEST(PlayoutMixer, TicksEveryTenMsAndResynchronises)
{
    // Times are in microseconds. A tick 300 us late keeps the 10 ms grid, so small delays do not
    // add up.
    EXPECT_EQ(PlayoutMixer::nextDue(1000000, 1000300), 1010000);
    EXPECT_EQ(PlayoutMixer::nextDue(1000000, 1250000), 1260000);  // 250 ms behind: from now

    auto clock = std::make_shared<test::ManualClock>();
    test::Events events;
    std::atomic<int> blocks{0};
    // The callback runs on the mixer's clock thread, hence the atomic counter. The mixer is
    // declared after the objects the callback refers to, so it is destroyed before them.
    PlayoutMixer mixer(
        [&](const float* samples, size_t frames) {
            EXPECT_TRUE(denormalsFlushed()) << "the clock thread mixes sound";
            EXPECT_EQ(frames, 480u);
            EXPECT_FLOAT_EQ(samples[0], 0.5f);
            ++blocks;
            events.changed();
        },
        clock);
    // 2400 frames make exactly five blocks of 480. They are queued before the clock first moves,
    // so the first tick already finds more than the 40 ms it needs.
    const std::vector<float> fifty = sound(2400, 0.5f);
    mixer.push("a", fifty.data(), 2400);
    for (int tick = 1; tick <= 5; ++tick) {
        // The clock moves one tick at a time and the next step waits for the block, because a
        // clock run far ahead would make the mixer skip ticks instead of catching up.
        clock->advance(10000);
        ASSERT_TRUE(events.waitFor([&] { return blocks.load() == tick; })) << tick;
    }
}

}  // namespace
}  // namespace kvn::telemost
