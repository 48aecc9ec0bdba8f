#include "audio/audio_ring.h"
#include "audio/audio_tap.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace kvn {
namespace {

// Stereo frames numbered from `first`: frame k holds k on the left, −k on the right.
std::vector<float> numbered(float first, std::size_t frames)
{
    std::vector<float> out;
    for (std::size_t i = 0; i < frames; ++i) {
        out.push_back(first + float(i));
        out.push_back(-(first + float(i)));
    }
    return out;
}

}  // namespace

TEST(AudioRing, HoldsTheRequestedFramesAndDropsTheNewestWhenFull)
{
    AudioRing ring(2, 4);
    EXPECT_EQ(ring.capacity(), 5u);
    EXPECT_EQ(ring.available(), 0u);
    EXPECT_EQ(ring.write(numbered(0, 4).data(), 4), 4u);
    EXPECT_EQ(ring.write(numbered(4, 1).data(), 1), 0u);
    EXPECT_EQ(ring.available(), 4u);

    std::vector<float> out(4);
    EXPECT_EQ(ring.read(out.data(), 2), 2u);
    EXPECT_EQ(out, numbered(0, 2));
    EXPECT_EQ(ring.write(numbered(4, 3).data(), 3), 2u);  // exactly 2 more fit
    EXPECT_EQ(ring.droppedFrames(), 2u);

    // What was waiting was never overwritten: 2, 3, then 4, 5.
    std::vector<float> rest(8);
    EXPECT_EQ(ring.read(rest.data(), 4), 4u);
    EXPECT_EQ(rest, numbered(2, 4));
}

TEST(AudioRing, WritesAcrossTheEndReadBackInOrder)
{
    AudioRing ring(2, 7);
    std::vector<float> out(2 * 7);
    ring.write(numbered(0, 5).data(), 5);
    ring.read(out.data(), 5);
    // Slots 5..7, then 0..3.
    ASSERT_EQ(ring.write(numbered(100, 7).data(), 7), 7u);
    EXPECT_EQ(ring.available(), 7u);
    ASSERT_EQ(ring.read(out.data(), 7), 7u);
    EXPECT_EQ(out, numbered(100, 7));
}

TEST(AudioRing, ShortReadsAndSkipsEmptyTheRing)
{
    AudioRing ring(2, 1000);
    ring.write(numbered(0, 100).data(), 100);
    std::vector<float> out(2 * 480, 9.0f);
    EXPECT_EQ(ring.read(out.data(), 480), 100u);
    EXPECT_EQ(ring.available(), 0u);
    EXPECT_EQ(out[2 * 100], 9.0f);  // nothing written past the frames read
    EXPECT_EQ(ring.read(out.data(), 480), 0u);  // underflow: nothing, no harm

    ring.write(numbered(0, 50).data(), 50);
    ring.skip(20);
    EXPECT_EQ(ring.available(), 30u);
    ring.read(out.data(), 1);
    EXPECT_EQ(out[0], 20.0f);
    ring.skip(1000);
    EXPECT_EQ(ring.available(), 0u);
}

TEST(AudioRing, AvailableNeverExceedsCapacityMinusOne)
{
    AudioRing ring(1, 10);
    const std::vector<float> block(25, 1.0f);
    std::vector<float> out(25);
    for (int round = 0; round < 6; ++round) {
        ring.write(block.data(), 25);
        EXPECT_LE(ring.available(), 10u);
        ring.read(out.data(), std::size_t(3 + round));
    }
}

TEST(AudioRing, OddChannelCountsAndDegenerateSizes)
{
    AudioRing mono(0, 3);  // no channels counts as one
    EXPECT_EQ(mono.channels(), 1);
    const float in[3] = {1, 2, 3};
    EXPECT_EQ(mono.write(in, 3), 3u);

    AudioRing six(6, 2);
    std::vector<float> frames(12);
    for (int i = 0; i < 12; ++i)
        frames[i] = float(i);
    EXPECT_EQ(six.write(frames.data(), 2), 2u);
    std::vector<float> out(12);
    EXPECT_EQ(six.read(out.data(), 2), 2u);
    EXPECT_EQ(out, frames);

    AudioRing none(2, 0);  // room for nothing
    EXPECT_EQ(none.write(numbered(0, 1).data(), 1), 0u);
    EXPECT_EQ(none.available(), 0u);
}

TEST(AudioRing, ClearFromAnotherThreadEmptiesAsOfNow)
{
    AudioRing ring(2, 100);
    ring.write(numbered(0, 40).data(), 40);
    std::thread([&] { ring.clear(); }).join();
    EXPECT_EQ(ring.available(), 0u);  // seen at once by every side

    ring.write(numbered(500, 10).data(), 10);  // sound after the seek
    EXPECT_EQ(ring.available(), 10u);
    std::vector<float> out(2 * 10);
    EXPECT_EQ(ring.read(out.data(), 10), 10u);
    EXPECT_EQ(out, numbered(500, 10));
    EXPECT_EQ(ring.resyncs(), 0u);
}

TEST(AudioRing, DiscardWaitingStartsFromNow)
{
    AudioRing ring(2, 10);
    ring.write(numbered(0, 8).data(), 8);
    ring.discardWaiting();
    EXPECT_EQ(ring.available(), 0u);
    ring.write(numbered(8, 9).data(), 9);  // the whole ring is free again
    EXPECT_EQ(ring.available(), 9u);
}

// The reader's recovery rule: a pending clear moves it forward; a reader a
// whole ring behind (its frames overwritten) or ahead of the writer jumps to
// the write position and is counted.
TEST(AudioRing, ReaderFallingAWholeRingBehindIsResynchronised)
{
    struct Case {
        std::uint64_t read, write, clearTo, capacity;
        std::uint64_t expectedRead;
        bool resynced;
    };
    const Case cases[] = {
        {10, 14, 0, 5, 10, false},    // 4 waiting: a full ring, all valid
        {10, 15, 0, 5, 15, true},     // write − read = capacity: the oldest frame is gone
        {10, 400, 0, 5, 400, true},   // far behind
        {10, 14, 12, 5, 12, false},   // a clear up to 12
        {10, 14, 8, 5, 10, false},    // an older clear changes nothing
        {3, 100, 99, 5, 99, false},   // a clear rescues a reader that was behind
        {20, 14, 0, 5, 14, true},     // ahead of the writer: impossible, resynchronised
    };
    for (const Case& c : cases) {
        const ReaderPosition p = settleReaderPosition(c.read, c.write, c.clearTo, c.capacity);
        EXPECT_EQ(p.read, c.expectedRead) << c.read << " " << c.write << " " << c.clearTo;
        EXPECT_EQ(p.resynced, c.resynced) << c.read << " " << c.write << " " << c.clearTo;
    }
}

// One producer, one consumer and a third thread that clears now and then (as
// a seek does): every frame the consumer receives is a frame that was
// written, whole, in order, never one overwritten under it, and nothing ever
// leaves the reader a ring behind.
TEST(AudioRing, ConcurrentProducerConsumerAndClearsNeverServeStaleFrames)
{
    // A short sleep, not a yield: beside busy processes a yielding thread
    // waits behind them every time, and the handoffs took half a minute.
    const auto pause = [] { std::this_thread::sleep_for(std::chrono::microseconds(20)); };
    AudioRing ring(2, 64);
    constexpr float kLast = 400000.0f;
    std::atomic<bool> done{false};
    std::thread producer([&] {
        float next = 1.0f;
        std::vector<float> block;
        while (next <= kLast) {
            const std::size_t n = std::size_t(1 + int(next) % 37);
            block = numbered(next, n);
            const std::size_t written = ring.write(block.data(), n);
            if (written == 0)
                pause();  // full: let the reader run
            next += float(written);
        }
        done = true;
    });
    std::thread clearer([&] {
        while (!done) {
            ring.clear();
            std::this_thread::yield();
        }
    });

    float last = 0.0f;
    bool ordered = true, whole = true;
    std::vector<float> out(2 * 50);
    while (!done || ring.available() > 0) {
        const std::uint64_t n = ring.read(out.data(), 50);
        if (n == 0)
            pause();
        for (std::uint64_t i = 0; i < n; ++i) {
            ordered &= out[2 * i] > last;
            whole &= out[2 * i + 1] == -out[2 * i];
            last = out[2 * i];
        }
    }
    producer.join();
    clearer.join();
    EXPECT_TRUE(ordered);
    EXPECT_TRUE(whole);
    EXPECT_EQ(ring.resyncs(), 0u);
}

TEST(AudioTap, FillsAfterTwoSecondsThenDropsWholeBlocksUntilRead)
{
    AudioTap tap("Master", 2);
    EXPECT_EQ(tap.source, "Master");
    EXPECT_EQ(tap.channels, 2);
    EXPECT_EQ(tap.ring.capacity(), 96001u);

    std::vector<float> block(2 * 480);
    for (int b = 0; b < 210; ++b) {
        std::fill(block.begin(), block.end(), float(b));
        const std::uint64_t written = tap.ring.write(block.data(), 480);
        EXPECT_EQ(written, b < 200 ? 480u : 0u) << b;
    }
    EXPECT_EQ(tap.ring.available(), 96000u);
    EXPECT_EQ(tap.ring.droppedFrames(), 10u * 480u);
    std::vector<float> out(2 * 480);
    tap.ring.read(out.data(), 480);
    EXPECT_EQ(out.front(), 0.0f);  // the oldest 2 s
}

TEST(AudioTap, OneChannelTapsAndStartingFromNow)
{
    AudioTap mono("Master", 1);
    EXPECT_EQ(mono.channels, 1);
    AudioTap none("BusA", 0);
    EXPECT_EQ(none.channels, 1);

    AudioTap tap("BusA", 2);
    std::vector<float> block(2 * 480, 1.0f);
    tap.ring.write(block.data(), 480);
    tap.ring.discardWaiting();
    EXPECT_EQ(tap.ring.available(), 0u);
}

}  // namespace kvn
