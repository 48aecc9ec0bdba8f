// The transport against the stand-in plug-in, whose framing is its own
// (python): frames of 1 B to 4 MiB come back whole and in order, the
// largest length passes, lengths 0 and 67108865 end the connection on
// either side.
#include "meetings/zoom/zipc.h"
#include "platform/runtime_folder.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <chrono>
#include <cstring>
#include <gtest/gtest.h>
#include <thread>

namespace kvn::zipc {
namespace {

// A stand-in plug-in in its echo mode on a new pipe.
struct Echo {
    // The order matters: the pipe must exist before the child is told its channel, and the child's
    // process id is known only once it has started, so allowPeer comes between the start and
    // accept.
    explicit Echo(const std::string& channel)
    {
        std::string error;
        pipe = Pipe::create(channel, &error);
        EXPECT_TRUE(pipe) << error;
        // The child's own output appears among the test's output, so a Python error in it can be
        // read there.
        process.setProcessChannelMode(QProcess::ForwardedChannels);
        // As the program starts it: told where the pipe is.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("KVN_RUNTIME_DIR"), privateRuntimeFolder());
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(KVN_ZOOM_STANDIN),
                      {QStringLiteral("--ipc"), QString::fromStdString(channel), QStringLiteral("--echo")});
        EXPECT_TRUE(process.waitForStarted(5000));
        pipe->allowPeer(process.processId());
        EXPECT_TRUE(pipe->accept(20000));
    }
    ~Echo()
    {
        pipe->close();
        if (!process.waitForFinished(3000))
            process.kill();
        process.waitForFinished(1000);
    }
    std::shared_ptr<Pipe> pipe;
    QProcess process;
};

// Size and content depend on the index alone, so the sender and the reader each work them out
// without sharing any data between the threads.
std::size_t sizeOf(int i)
{
    if (i % 4000 == 3999)
        return 4u << 20;
    // The product wraps in 32 bits and the remainder is 0 to 511, so sizes run from 1 to 512 and
    // are never zero: index 1 gives 434, index 2 gives 355.
    return 1 + std::size_t(std::uint32_t(i) * 2654435761u % 512u);
}

std::vector<std::uint8_t> contentOf(int i)
{
    std::vector<std::uint8_t> bytes(sizeOf(i));
    // Marking one byte in 4093 keeps the 4 MiB frames cheap to build, yet a shifted or missing
    // stretch still shows. Frames of up to 512 bytes get only their first byte here.
    for (std::size_t k = 0; k < bytes.size(); k += 4093)
        bytes[k] = std::uint8_t(i + k);
    // The last byte is marked apart, since the stride seldom lands on it; in a frame of one byte
    // it replaces the first mark.
    bytes.back() = std::uint8_t(i * 7);
    return bytes;
}

TEST(ZipcStandIn, AHundredThousandFramesComeBackWholeAndInOrder)
{
    Echo echo("zipc-echo-many");
    constexpr int kFrames = 100000;
    // Sending has its own thread because the echoes come back meanwhile: they must be read while
    // later frames still go out.
    std::thread sender([&] {
        for (int i = 0; i < kFrames; ++i) {
            // Sending only queues, so without this wait the queue could grow by the whole run. It
            // may pass 16 MiB by the one frame added after the check.
            while (echo.pipe->queuedBytes() > (16u << 20))
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            const auto bytes = contentOf(i);
            ASSERT_TRUE(echo.pipe->send(std::uint8_t(1 + i % 3), bytes.data(), bytes.size()));
        }
    });
    std::uint8_t type = 0;
    std::vector<std::uint8_t> payload;
    int wrong = 0;
    for (int i = 0; i < kFrames; ++i) {
        ASSERT_TRUE(echo.pipe->readMessage(type, payload)) << "frame " << i;
        if (type != 1 + i % 3 || payload != contentOf(i))
            ++wrong;
    }
    sender.join();
    EXPECT_EQ(wrong, 0);
}

TEST(ZipcStandIn, TheSmallestAndLargestLengthsPass)
{
    Echo echo("zipc-echo-limits");
    ASSERT_TRUE(echo.pipe->send(kAudioFrame, nullptr, 0));
    // The length on the wire counts the type byte too, so the largest payload is one byte below
    // the limit.
    std::vector<std::uint8_t> largest(kMaxFrameLength - 1, 0x33);
    largest.back() = 0x44;
    ASSERT_TRUE(echo.pipe->send(kAudioFrame, largest.data(), largest.size()));
    std::uint8_t type = 0;
    // The buffer starts with a byte in it, so finding it empty later shows that readMessage
    // cleared it.
    std::vector<std::uint8_t> payload{9};
    ASSERT_TRUE(echo.pipe->readMessage(type, payload));
    EXPECT_EQ(type, kAudioFrame);
    EXPECT_TRUE(payload.empty()) << "length 1: the type alone";
    ASSERT_TRUE(echo.pipe->readMessage(type, payload));
    EXPECT_EQ(payload.size(), largest.size());
    EXPECT_EQ(payload.back(), 0x44);
}

TEST(ZipcStandIn, BadLengthsEndTheConnectionOnEitherSide)
{
    for (const std::uint32_t length : {0u, kMaxFrameLength + 1}) {
        {
            // From us: the stand-in's receiver refuses it and hangs up.
            Echo echo("zipc-bad-out-" + std::to_string(length));
            std::uint8_t bad[5] = {};
            std::memcpy(bad, &length, 4);
            bad[4] = kJsonFrame;
            {
                // The frame is written raw under the pipe's write lock, because send works out the
                // length itself and could not produce these values. The lock is let go before the
                // read.
                std::lock_guard lock(echo.pipe->writeMutex);
                ASSERT_TRUE(echo.pipe->writeAll(bad, sizeof bad));
            }
            std::uint8_t type;
            std::vector<std::uint8_t> payload;
            EXPECT_FALSE(echo.pipe->readMessage(type, payload)) << length;
            EXPECT_TRUE(echo.process.waitForFinished(5000));
        }
        {
            // To us: our reader refuses it.
            Echo echo("zipc-bad-in-" + std::to_string(length));
            const std::string ask = R"({"length":)" + std::to_string(length) + R"(,"t":"bad-frame"})";
            ASSERT_TRUE(echo.pipe->send(kJsonFrame, ask.data(), ask.size()));
            std::uint8_t type;
            std::vector<std::uint8_t> payload;
            EXPECT_FALSE(echo.pipe->readMessage(type, payload)) << length;
            EXPECT_FALSE(echo.pipe->connected());
        }
    }
}

}  // namespace
}  // namespace kvn::zipc
