// What a client of a camera sees: the format fixed from the sender's header
// (frame interval, bit rate, image size, sample durations and what a late
// sink changes), and the reader's pictures: live ones, the current one
// again from a quiet sender, the dimmed last one when the sender goes,
// every 0.1 s, until a sender of the same size (never another size) comes,
// and never the buffer of the dead sender again.
#include "feeder.h"
#include "vcam/reader/camera_format.h"
#include "vcam/reader/camera_reader.h"

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

namespace softcam {
namespace {

TEST(CameraFormatRules, TheTableOfFormats)
{
    struct Case {
        int width, height;
        float rate;
        std::int64_t interval;
        std::uint32_t bitRate, imageSize;
        int durationMs;
    };
    for (const Case c : {Case{1280, 720, 30, 333333, 663552000u, 2764800u, 33},
                         Case{1280, 720, 0, 166667, 1327104000u, 2764800u, 17},
                         Case{7680, 4320, 60, 166667, 2147483648u, 99532800u, 17},
                         Case{640, 480, 25, 400000, 184320000u, 921600u, 40},
                         Case{4, 4, -3, 166667, 23040u, 48u, 17}}) {
        const CameraFormat format = cameraFormat(c.width, c.height, c.rate);
        EXPECT_EQ(std::tuple(format.frameInterval, format.bitRate, format.imageSize, format.frameDurationMs),
                  std::tuple(c.interval, c.bitRate, c.imageSize, c.durationMs))
            << c.width << "x" << c.height << " at " << c.rate;
    }
    EXPECT_EQ(cameraFormat(6, 2, 30).imageSize, 40u) << "rows of 18 bytes padded to 20";
}

TEST(CameraFormatRules, SampleTimesAndWhatALateSinkChanges)
{
    SampleClock clock;
    clock.start(30);
    using Times = std::pair<std::int64_t, std::int64_t>;
    EXPECT_EQ(clock.next(), Times(0, 330000));
    EXPECT_EQ(clock.next(), Times(330000, 660000));
    clock.report(500, 0);
    EXPECT_EQ(clock.frameDurationMs(), 66) << "half the rate: twice as long";
    clock.report(1000, 1000000);
    EXPECT_EQ(clock.next().first, 660000 + 1000000) << "a lateness moves the next start";
    clock.report(0, 0);
    EXPECT_EQ(clock.frameDurationMs(), 1000) << "a proportion of 0 counts as 1, at most 1000 ms";
    clock.start(30);
    EXPECT_EQ(std::tuple(clock.frameDurationMs(), clock.next().first), std::tuple(33, std::int64_t(0)))
        << "a new start undoes the reports";
}

std::vector<std::uint8_t> filled(int width, int height, std::uint8_t value)
{
    return std::vector<std::uint8_t>(std::size_t(width) * std::size_t(height) * 3, value);
}

double secondsOf(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

TEST(CameraReaderTest, WithoutASenderItIsNotValid)
{
    CameraReader reader("Reader Nobody");
    EXPECT_FALSE(reader.valid());
}

TEST(CameraReaderTest, LiveRepeatedDimmedAndBackOnlyToTheSameSize)
{
    auto sender = std::make_unique<FrameExchange>(FrameExchange::createAsSender("Reader Test", 8, 4, 25));
    ASSERT_TRUE(sender->isOpen());
    CameraReader reader("Reader Test");
    ASSERT_TRUE(reader.valid());
    EXPECT_EQ(std::tuple(reader.format().width, reader.format().height, reader.format().frameInterval),
              std::tuple(8, 4, std::int64_t(400000)));
    std::vector<std::uint8_t> picture = filled(8, 4, 0);
    sender->publish(filled(8, 4, 200).data());
    EXPECT_EQ(reader.next(picture.data()), CameraReader::Delivery::Live);
    EXPECT_EQ(picture, filled(8, 4, 200));

    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(reader.next(picture.data()), CameraReader::Delivery::Repeated) << "a quiet sender's picture again";
    EXPECT_GT(secondsOf(std::chrono::steady_clock::now() - start), 0.45);

    sender->markStopped();
    start = std::chrono::steady_clock::now();
    EXPECT_EQ(reader.next(picture.data()), CameraReader::Delivery::Dimmed);
    EXPECT_LT(secondsOf(std::chrono::steady_clock::now() - start), 0.05) << "the flag is seen at once";
    EXPECT_EQ(picture, filled(8, 4, 50)) << "every byte a quarter";
    EXPECT_FALSE(reader.attached());
    sender.reset();
    EXPECT_FALSE(FrameExchange::inspect("Reader Test").buffer) << "its buffer let go";

    FrameExchange other = FrameExchange::createAsSender("Reader Test", 16, 4, 25);
    ASSERT_TRUE(other.isOpen());
    other.publish(filled(16, 4, 90).data());
    start = std::chrono::steady_clock::now();
    EXPECT_EQ(reader.next(picture.data()), CameraReader::Delivery::Dimmed) << "another size is never attached";
    EXPECT_GT(secondsOf(std::chrono::steady_clock::now() - start), 0.09) << "tried again 0.1 s later";
    EXPECT_EQ(picture, filled(8, 4, 50));
    other.close();
    other = FrameExchange();

    FrameExchange same = FrameExchange::createAsSender("Reader Test", 8, 4, 25);
    ASSERT_TRUE(same.isOpen());
    same.publish(filled(8, 4, 120).data());
    EXPECT_EQ(reader.next(picture.data()), CameraReader::Delivery::Live) << "the same size is attached";
    EXPECT_EQ(picture, filled(8, 4, 120));
    EXPECT_TRUE(reader.attached());
}

// A sender that died without a word (here: stopped) holds its buffer, marked
// active, until the kernel has torn its process down. Once the reader found
// it dead it keeps to dimmed pictures every 0.1 s: it never waits half a
// second on that buffer again to repeat its undimmed last picture.
TEST(CameraReaderTest, ADeadSendersBufferIsNotTakenAgain)
{
    test::Feeder feeder;
    ASSERT_TRUE(feeder.feeding());
    CameraReader reader("Kavren Video 1");
    ASSERT_TRUE(reader.valid());
    std::vector<std::uint8_t> picture = filled(64, 32, 0);
    EXPECT_EQ(reader.next(picture.data()), CameraReader::Delivery::Live);
    feeder.kill(SIGSTOP);
    CameraReader::Delivery delivery = CameraReader::Delivery::Live;
    for (int i = 0; i < 20 && delivery != CameraReader::Delivery::Dimmed; ++i)
        delivery = reader.next(picture.data());
    ASSERT_EQ(delivery, CameraReader::Delivery::Dimmed) << "no heartbeat for 0.5 s";
    for (int i = 0; i < 5; ++i) {
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(reader.next(picture.data()), CameraReader::Delivery::Dimmed) << i;
        EXPECT_LT(secondsOf(std::chrono::steady_clock::now() - start), 0.3) << i;
        EXPECT_FALSE(reader.attached()) << i;
    }
    EXPECT_EQ(picture, filled(64, 32, 0x40 >> 2));
}

}  // namespace
}  // namespace softcam
