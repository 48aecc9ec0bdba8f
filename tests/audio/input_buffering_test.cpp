// How many frames a strip takes from its ring per block: the adaptive
// buffering of live inputs and the overflow guard of the others.
#include "audio/audio_ring.h"
#include "audio/drift_estimator.h"
#include "audio/input_buffering.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace kvn {
namespace {

// A live input whose producer writes into a ring between the mixer's blocks.
struct LiveInput {
    std::shared_ptr<AudioRing> ring = std::make_shared<AudioRing>(2, 96000);
    LiveBuffering buffering;
    std::vector<float> block = std::vector<float>(2 * 480);
    float next = 1.0f;  // frames are numbered (left = right = number)

    void deliver(int frames)
    {
        std::vector<float> data;
        for (int i = 0; i < frames; ++i, next += 1.0f)
            data.insert(data.end(), {next, next});
        ring->write(data.data(), std::uint64_t(frames));
    }

    int mix() { return readLiveBlock(*ring, buffering, block.data()); }
    bool silent() const { return std::all_of(block.begin(), block.end(), [](float x) { return x == 0.0f; }); }
};

}  // namespace

TEST(LiveBuffering, SteadyDeliveryPrimesThirtyBlocksThenKeepsTwoBlocksBuffered)
{
    LiveInput in;
    for (int b = 1; b <= 29; ++b) {
        in.deliver(480);
        EXPECT_EQ(in.mix(), 0) << b;
        EXPECT_TRUE(in.silent());
    }
    in.deliver(480);
    EXPECT_EQ(in.mix(), 480);
    EXPECT_EQ(in.ring->available(), 480u);  // all but 960 skipped, 480 read
    EXPECT_EQ(in.block[0], float(30 * 480 - 960 + 1));
    for (int b = 0; b < 300; ++b) {
        in.deliver(480);
        ASSERT_EQ(in.ring->available(), 960u);
        ASSERT_EQ(in.mix(), 480);
        ASSERT_FALSE(in.buffering.estimator.priming());
    }
}

TEST(LiveBuffering, BurstsEverySecondBlockSettleWithoutShortBlocks)
{
    LiveInput in;
    int shortBlocks = 0;
    for (int b = 0; b < 3000; ++b) {
        if (b % 2 == 0)
            in.deliver(960);
        const int got = in.mix();
        if (b > 100 && got < 480)
            ++shortBlocks;
    }
    EXPECT_EQ(shortBlocks, 0);
    std::int64_t jitter = 0, peak = 0;
    in.buffering.estimator.window(jitter, peak);
    EXPECT_EQ(jitter, 480);
}

TEST(LiveBuffering, ABurstBeyondTheExcessLimitIsSkippedAtOnce)
{
    LiveInput in;
    for (int b = 0; b < 40; ++b) {
        in.deliver(480);
        in.mix();
    }
    in.deliver(480 + 20000);
    EXPECT_EQ(in.mix(), 480);
    // 20000 frames over the target of two blocks: skipped at once, not
    // squeezed away one frame per block.
    EXPECT_EQ(in.ring->available(), 480u);
    in.deliver(480);
    EXPECT_EQ(in.mix(), 480);
    EXPECT_EQ(in.ring->available(), 480u);
    EXPECT_FALSE(in.buffering.estimator.priming());
}

TEST(LiveBuffering, ANewRingResetsEvenWithFramesWaiting)
{
    LiveInput in;
    for (int b = 0; b < 40; ++b) {
        in.deliver(480);
        in.mix();
    }
    ASSERT_FALSE(in.buffering.estimator.priming());
    in.ring = std::make_shared<AudioRing>(2, 96000);  // the source restarted
    in.deliver(4800);
    EXPECT_EQ(in.mix(), 0);
    EXPECT_TRUE(in.buffering.estimator.priming());
    EXPECT_EQ(in.buffering.estimator.blocks(), 1);
}

TEST(LiveBuffering, ThirtyBlocksWithoutFramesReset)
{
    DriftEstimator estimator;
    bool play = false;
    int direction = 0;
    std::int64_t waiting = 0;
    for (int b = 0; b < 40; ++b) {  // 480 a block, 480 read
        waiting += 480;
        waiting -= estimator.update(waiting, play, direction);
        if (play) {
            waiting -= 480;
            estimator.consumed(480, 480);
        }
    }
    ASSERT_TRUE(play);
    const std::int64_t blocks = estimator.blocks();
    for (int b = 0; b < 29; ++b)
        estimator.update(0, play, direction);
    EXPECT_EQ(estimator.blocks(), blocks + 29);  // no reset yet
    estimator.update(0, play, direction);
    EXPECT_EQ(estimator.blocks(), 0);  // reset, and nothing measured since
    EXPECT_TRUE(estimator.priming());
}

TEST(LiveBuffering, AShortReadWhilePlayingStartsPrimingAgain)
{
    DriftEstimator estimator;
    bool play = false;
    int direction = 0;
    for (int b = 1; b <= 30; ++b)
        estimator.update(480 * b, play, direction);
    ASSERT_TRUE(play);
    estimator.consumed(480, 480);
    // Far too much waiting within the limit: squeeze.
    estimator.update(480 + 2000, play, direction);
    EXPECT_EQ(direction, 1);
    estimator.consumed(470, 481);
    EXPECT_TRUE(estimator.priming());
}

TEST(LiveBuffering, ASlowProducerIsStretchedByOneFrameWithTheEndsKept)
{
    LiveInput in;
    for (int b = 0; b < 40; ++b) {
        in.deliver(480);
        in.mix();
    }
    // The producer slows down: the buffer falls below its target.
    bool stretched = false;
    for (int b = 0; b < 10 && !stretched; ++b) {
        in.deliver(470);
        const float first = in.next - float(in.ring->available());
        ASSERT_EQ(in.mix(), 480);
        const float last = in.block[2 * 479];
        if (last - in.block[0] == 478.0f) {  // 479 frames made into 480
            stretched = true;
            EXPECT_EQ(in.block[0], first);
            EXPECT_NEAR(in.block[2 * 240], first + 240.0f * 478.0f / 479.0f, 0.01);
        }
    }
    EXPECT_TRUE(stretched);
}

TEST(PlainBuffering, OverflowKeepsTheNewest120Ms)
{
    struct Case {
        std::uint64_t waiting;
        std::uint64_t remaining;
    };
    for (const Case c : {Case{30000, 5280}, Case{24000, 23520}, Case{100, 0}}) {
        AudioRing ring(2, 48000);
        std::vector<float> frames(2 * c.waiting, 0.25f);
        ring.write(frames.data(), c.waiting);
        std::vector<float> block(2 * 480, 9.0f);
        const int read = readPlainBlock(ring, block.data());
        EXPECT_EQ(read, int(std::min<std::uint64_t>(c.waiting, 480))) << c.waiting;
        EXPECT_EQ(ring.available(), c.remaining) << c.waiting;
        EXPECT_EQ(block[2 * 479], c.waiting >= 480 ? 0.25f : 0.0f) << c.waiting;  // a short read ends in silence
    }
}

}  // namespace kvn
