// The frame buffer's two sides in one process: the header a sender writes,
// the pictures a receiver copies (top-down and bottom-up), and what a
// receiver refuses: no buffer, one smaller than its header says, one whose
// header changes after the receiver checked it, a non-finite rate, files
// others may read or another user owns.
#include "vcam/frame_exchange.h"

#include <algorithm>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace softcam {
namespace {

// Writes into a camera's buffer file as a faulty or hostile program would.
struct BufferFile {
    // The sender's folder is only named here and nothing is opened yet, so a BufferFile may be
    // made before or after the buffer exists.
    explicit BufferFile(const std::string& instance) : path(instanceFolder(instance) + "/SharedMemory") {}
    // Each write opens the file anew without O_CREAT, so the sender must already have made it. The
    // offset counts from the start of the header. The bytes land under mappings that are already
    // open, which is how a header can change after a receiver checked it.
    void write(std::size_t offset, const void* bytes, std::size_t size) const
    {
        const int fd = ::open(path.c_str(), O_RDWR);
        ASSERT_GE(fd, 0) << path;
        ASSERT_EQ(pwrite(fd, bytes, size, off_t(offset)), ssize_t(size));
        ::close(fd);
    }
    std::string path;
};

TEST(FrameExchange, TheSenderWritesTheHeaderAndTheReceiverCopiesItsRows)
{
    FrameExchange sender = FrameExchange::createAsSender("Exchange Rows", 4, 4, 25);
    ASSERT_TRUE(sender.isOpen());
    EXPECT_TRUE(sender.isSenderActive());
    EXPECT_FALSE(sender.isReceiverAttached());
    // The refused second sender must leave the first one's buffer as it was: everything below
    // still reads through it.
    EXPECT_FALSE(FrameExchange::createAsSender("Exchange Rows", 4, 4, 25).isOpen()) << "the buffer exists";
    std::vector<std::uint8_t> picture(4 * 4 * 3);
    // Rows are 4 * 3 = 12 bytes, so bytes 0 to 11 hold 0 and bytes 36 to 47 hold 3. That makes the
    // first row of the bottom-up copy twelve times 3.
    for (std::size_t i = 0; i < picture.size(); ++i)
        picture[i] = std::uint8_t(i / 12);  // every byte of a row holds its row number
    sender.publish(picture.data());

    FrameExchange receiver = FrameExchange::openAsReceiver("Exchange Rows");
    ASSERT_TRUE(receiver.isOpen());
    EXPECT_TRUE(sender.isReceiverAttached());
    EXPECT_EQ(std::tuple(receiver.pictureWidth(), receiver.pictureHeight(), receiver.frameRate()), std::tuple(4, 4, 25.0f));
    std::vector<std::uint8_t> rows(picture.size());
    std::uint64_t counter = 0;
    ASSERT_TRUE(receiver.copyPicture(rows.data(), &counter));
    EXPECT_EQ(rows, picture);
    EXPECT_EQ(counter, 1u);
    // The same picture is copied a second time with nothing published in between: a copy doesn't
    // use the picture up.
    ASSERT_TRUE(receiver.copyPictureBottomUp(rows.data(), &counter));
    EXPECT_EQ(std::vector<std::uint8_t>(rows.begin(), rows.begin() + 12), std::vector<std::uint8_t>(12, 3))
        << "a bottom-up bitmap starts with the last row";

    // Both sides still hold the buffer here, so the receiver learns of the stop from the sender's
    // mark and not from a buffer that has gone.
    sender.markStopped();
    EXPECT_FALSE(receiver.isSenderActive());
    EXPECT_FALSE(receiver.awaitFrame(counter, 0)) << "the sender has stopped";
    receiver.close();
    EXPECT_FALSE(receiver.copyPicture(rows.data(), &counter));
    // The counter held 1 from the last good copy, so the 0 shows that a failed copy resets it.
    EXPECT_EQ(counter, 0u);
}

TEST(FrameExchange, AReceiverKeepsToTheSizeItChecked)
{
    FrameExchange sender = FrameExchange::createAsSender("Exchange Rewritten", 8, 4, 30);
    ASSERT_TRUE(sender.isOpen());
    // The receiver has to open before the header is rewritten: the test is about what it remembers
    // from its check, here 8 x 4 x 3 = 96 bytes.
    FrameExchange receiver = FrameExchange::openAsReceiver("Exchange Rewritten");
    ASSERT_TRUE(receiver.isOpen());
    const BufferFile file("Exchange Rewritten");
    // Width and height are two 16-bit numbers from offset 4. 16384 x 16384 x 3 would be 805306368
    // bytes, so a copy that read the size again would run far outside the mapping.
    const std::uint16_t huge[2] = {16384, 16384};
    file.write(4, huge, sizeof huge);  // the header now claims far more than the mapping holds
    const std::uint32_t far = 1u << 30;
    file.write(0, &far, sizeof far);
    EXPECT_EQ(std::tuple(receiver.pictureWidth(), receiver.pictureHeight(), receiver.pictureBytes()),
              std::tuple(8, 4, std::size_t(96)));
    // The last 16 bytes are a guard: a copy longer than 96 bytes would overwrite their 0xAB.
    // Nothing was published, so the picture's own bytes are not compared.
    std::vector<std::uint8_t> rows(96 + 16, 0xAB);
    std::uint64_t counter = 0;
    ASSERT_TRUE(receiver.copyPicture(rows.data(), &counter));
    EXPECT_EQ(std::vector<std::uint8_t>(rows.end() - 16, rows.end()), std::vector<std::uint8_t>(16, 0xAB))
        << "nothing beyond the checked picture is written";
    EXPECT_FALSE(FrameExchange::openAsReceiver("Exchange Rewritten").isOpen()) << "a new receiver checks again";
}

TEST(FrameExchange, AReceiverRefusesBuffersThatAreNotSound)
{
    EXPECT_FALSE(FrameExchange::openAsReceiver("Exchange Nobody").isOpen()) << "no sender";
    // Each case overwrites one place in the header of a good 8 x 4 buffer, so a refusal can be put
    // down to that change alone.
    struct Case {
        const char* what;
        std::size_t offset;
        std::vector<std::uint8_t> bytes;
    };
    // Every ordered comparison with a NaN is false, so a check that only asks whether the rate is
    // too low or too high would let it pass.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::vector<std::uint8_t> nanBytes(4);
    std::memcpy(nanBytes.data(), &nan, 4);
    // The numbers are little-endian: 0x00, 0x08 is 2048, and 2048 x 4 x 3 needs 24576 bytes
    // instead of 96. A width of 6 needs fewer bytes than the mapping holds, so only the rule about
    // multiples of 4 can refuse it.
    const std::vector<Case> cases{
        {"a mapping smaller than its header says", 4, {0x00, 0x08, 0x04, 0x00}},  // 2048 x 4
        {"a side that is no multiple of 4", 4, {0x06, 0x00}},
        {"a rate that is not a number", 8, nanBytes},
        {"the picture placed past the end", 0, {0xFF, 0xFF, 0x00, 0x00}},
    };
    for (const Case& c : cases) {
        // The name is the same in every round. The sender of the round before must have given its
        // buffer up on leaving the scope, since creating over an existing one fails.
        FrameExchange sender = FrameExchange::createAsSender("Exchange Unsound", 8, 4, 30);
        ASSERT_TRUE(sender.isOpen()) << c.what;
        BufferFile("Exchange Unsound").write(c.offset, c.bytes.data(), c.bytes.size());
        EXPECT_FALSE(FrameExchange::openAsReceiver("Exchange Unsound").isOpen()) << c.what;
    }
}

TEST(FrameExchange, FilesOthersMayReadOrOwnAreRefused)
{
    {
        FrameExchange sender = FrameExchange::createAsSender("Exchange Open Mode", 8, 4, 30);
        ASSERT_TRUE(sender.isOpen());
        const std::string path = instanceFolder("Exchange Open Mode") + "/SharedMemory";
        ASSERT_EQ(chmod(path.c_str(), 0644), 0);
        EXPECT_FALSE(FrameExchange::openAsReceiver("Exchange Open Mode").isOpen()) << "readable by others";
    }
    // The skip leaves the whole test, so the mode check, which any user can run, has to come
    // before it.
    if (geteuid() != 0)
        GTEST_SKIP() << "another user's file needs root to make";
    FrameExchange sender = FrameExchange::createAsSender("Exchange Other User", 8, 4, 30);
    ASSERT_TRUE(sender.isOpen());
    const std::string path = instanceFolder("Exchange Other User") + "/SharedMemory";
    // Root can normally open the file whatever its owner and mode, so the refusal has to come from
    // a look at the owner.
    ASSERT_EQ(chown(path.c_str(), 65534, 65534), 0);
    EXPECT_FALSE(FrameExchange::openAsReceiver("Exchange Other User").isOpen()) << "owned by another user";
}

TEST(FrameExchange, TheMutexOfADeadHolderIsTakenOver)
{
    FrameExchange sender = FrameExchange::createAsSender("Exchange Dead Holder", 8, 4, 30);
    ASSERT_TRUE(sender.isOpen());
    const pid_t child = fork();
    if (child == 0) {  // takes the mutex and dies holding it
        // The child opens the mutex by name for itself. _exit runs no destructors, so nothing
        // unlocks it on the way out.
        KernelMutex mutex = KernelMutex::open("Exchange Dead Holder");
        mutex.lock();
        _exit(0);
    }
    ASSERT_GT(child, 0);
    // Without this wait the sender could lock the mutex before the child did, and the test would
    // pass with no takeover at all.
    waitpid(child, nullptr, 0);
    EXPECT_TRUE(sender.isSenderActive()) << "the mutex is locked again";
    sender.markStopped();
    EXPECT_FALSE(sender.isSenderActive());
}

TEST(Timing, SleepsToTheMillisecondAndTimersDoNotDrift)
{
    // The bounds show sleeps rounded up to whole milliseconds: 0.0004 s lasts about 1 ms and
    // 0.0015 s about 2 ms. Zero and negative times return at once.
    struct Case {
        float seconds;
        double least, most;
    };
    // Every sleep lasts at least its least; a loaded machine only makes one
    // longer, so the quickest of a few tries is held to its most.
    for (const Case c : {Case{0, 0, 0.0008}, Case{-1, 0, 0.0008}, Case{0.0004f, 0.0009, 0.004}, Case{0.0015f, 0.0019, 0.005},
                         Case{0.1f, 0.099, 0.13}}) {
        double quickest = 1e9;
        for (int attempt = 0; attempt < 5; ++attempt) {
            const PerfTimer timer;
            preciseSleep(c.seconds);
            const double elapsed = timer.elapsed();
            EXPECT_GE(elapsed, c.least) << c.seconds;
            quickest = std::min(quickest, elapsed);
        }
        EXPECT_LE(quickest, c.most) << c.seconds;
    }
    // Advancing moves the timer's start forward, so elapsed() drops by 30 * 1/30 = 1 s and goes
    // negative. The tolerance covers rounding and the time the loop itself takes.
    PerfTimer advanced;
    const float before = advanced.elapsed();
    for (int i = 0; i < 30; ++i)
        advanced.advance(1 / 30.0f);
    EXPECT_NEAR(before - advanced.elapsed(), 1.0f, 2e-4f) << "thirty steps of a period are a second";
}

}  // namespace
}  // namespace softcam
