// The plug-in transport over the fake pipe and fake blocks: the frame
// format and its limits, sends that fail before writing, close waking the
// waits, a plug-in that stops reading; the picture block's layout, slots
// and names.
#include "meetings/zoom/zipc.h"

#include "platform/fake_local_pipe.h"

#include <chrono>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <thread>

namespace kvn::zipc {
namespace {

// The length counts the type byte and the payload but not its own four bytes: a payload of two
// bytes has length 3 and takes seven bytes in all.
std::vector<unsigned char> header(std::uint32_t length, std::uint8_t type)
{
    std::vector<unsigned char> bytes(5);
    std::memcpy(bytes.data(), &length, 4);
    bytes[4] = type;
    return bytes;
}

struct Connected {
    // The peer handle is taken before the fake moves into the pipe, as it is the test's only way
    // to the other end afterwards. The peer has already connected when accept is called, so accept
    // has nothing to wait for.
    Connected(int stallMs = 2000)
    {
        auto fake = std::make_unique<FakeLocalPipe>(stallMs);
        peer = fake->peer();
        pipe = Pipe::over(std::move(fake));
        pipe->allowPeer(7);
        peer->connect(7);
        EXPECT_TRUE(pipe->accept(1000));
    }
    // What the pipe wrote, once `bytes` have arrived (the writer thread).
    std::vector<unsigned char> written(std::size_t bytes)
    {
        std::vector<unsigned char> all;
        // This polls for about two seconds at most and then returns what came, so missing bytes
        // fail the caller's comparison instead of hanging the test. It can also return more than
        // was asked for.
        for (int i = 0; i < 400 && all.size() < bytes; ++i) {
            auto more = peer->take();
            all.insert(all.end(), more.begin(), more.end());
            if (all.size() < bytes)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return all;
    }
    std::shared_ptr<FakeLocalPipe::Peer> peer;
    std::shared_ptr<Pipe> pipe;
};

TEST(ZipcFrames, LengthsFromOneToTheLimitPassAndOthersEndTheConnection)
{
    // The two refused lengths lie just outside the range on either side.
    const struct {
        std::uint32_t length;
        bool read;
    } cases[] = {{1, true}, {2, true}, {kMaxFrameLength, true}, {0, false}, {kMaxFrameLength + 1, false}};
    for (const auto& c : cases) {
        Connected link;
        auto bytes = header(c.length, 9);
        // Only accepted frames get a body: the header's five bytes already hold one counted byte,
        // so length 2 grows to six. For a refused length the header is all that arrives, so the
        // reader must decide from it without waiting for a body.
        if (c.read && c.length > 1)
            bytes.resize(4 + c.length, 0x5A);
        link.peer->push(bytes.data(), bytes.size());
        std::uint8_t type = 0;
        // Old content must not survive the read: with length 1 the payload has to end up empty.
        std::vector<std::uint8_t> payload{1, 2, 3};
        EXPECT_EQ(link.pipe->readMessage(type, payload), c.read) << c.length;
        EXPECT_EQ(link.pipe->connected(), c.read) << c.length;
        if (c.read) {
            EXPECT_EQ(type, 9);
            EXPECT_EQ(payload.size(), c.length - 1);
        }
    }
}

TEST(ZipcFrames, ASendIsOneWholeFrameOfHeadAndBody)
{
    Connected link;
    ASSERT_TRUE(link.pipe->send(kAudioFrame, "head", 4, "body!", 5));
    ASSERT_TRUE(link.pipe->send(kJsonFrame, "{}", 2));
    const auto bytes = link.written(5 + 9 + 5 + 2);
    // The length is 10: one type byte, four of head and five of body. The receiver can't tell
    // where the head ended.
    auto expected = header(10, kAudioFrame);
    for (char c : std::string("headbody!"))
        expected.push_back((unsigned char)c);
    for (unsigned char c : header(3, kJsonFrame))
        expected.push_back(c);
    expected.push_back('{');
    expected.push_back('}');
    EXPECT_EQ(bytes, expected);
}

TEST(ZipcFrames, ATooLargeSendFailsBeforeWritingAndThePipeStaysUsable)
{
    Connected link;
    std::vector<char> big(kMaxFrameLength - 1);
    // Head and body are counted together: 16 bytes plus the body make kMaxFrameLength, and the
    // type byte takes the frame one over. Both parts point into the same buffer, as only the sizes
    // matter.
    EXPECT_FALSE(link.pipe->send(kAudioFrame, big.data(), 16, big.data(), big.size() - 15));
    EXPECT_TRUE(link.pipe->connected());
    EXPECT_TRUE(link.pipe->send(kAudioFrame, big.data(), 16, big.data(), big.size() - 16)) << "exactly the limit";
    // The total is that of the second frame alone, so the refused send left no partial header in
    // the stream.
    EXPECT_EQ(link.written(4 + kMaxFrameLength).size(), 4u + kMaxFrameLength);
}

TEST(ZipcFrames, NothingIsSentBeforeTheClientCameOrAfterClose)
{
    // No peer connects to this pipe and accept is not called, so the send has no one to go to.
    auto fake = std::make_unique<FakeLocalPipe>(2000);
    auto pipe = Pipe::over(std::move(fake));
    EXPECT_FALSE(pipe->send(kJsonFrame, "{}", 2));
    Connected link;
    link.pipe->close();
    EXPECT_FALSE(link.pipe->send(kJsonFrame, "{}", 2));
    std::uint8_t type;
    std::vector<std::uint8_t> payload;
    EXPECT_FALSE(link.pipe->readMessage(type, payload));
}

TEST(ZipcFrames, CloseWakesABlockedAcceptAndRead)
{
    auto fake = std::make_unique<FakeLocalPipe>(2000);
    auto peer = fake->peer();
    auto pipe = Pipe::over(std::move(fake));
    std::thread closer([&] {
        // The pause gives the main thread time to be inside the wait before the close comes.
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        pipe->close();
    });
    const auto start = std::chrono::steady_clock::now();
    // No peer connects here, so the close has to end this wait.
    EXPECT_FALSE(pipe->accept(-1));
    closer.join();
    Connected link;
    std::thread closer2([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        link.pipe->close();
    });
    std::uint8_t type;
    std::vector<std::uint8_t> payload;
    EXPECT_FALSE(link.pipe->readMessage(type, payload));
    closer2.join();
    // One clock covers both halves, which sleep about 60 ms together. The bound lies below the
    // 2000 ms stall limit, so a wait ended by that limit instead of by close would fail.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
}

TEST(ZipcFrames, APlugInThatStopsReadingNeverHoldsASender)
{
    // The short stall limit of 100 ms keeps the test quick.
    Connected link(100);
    link.peer->setReading(false);
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 50; ++i)
        link.pipe->send(kJsonFrame, "{}", 2);  // queued: no sender waits
    // The bound is half the stall limit, so even one send that waited the limit out would show.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(50));
    // The writer finds no progress for the stall limit and closes the pipe.
    for (int i = 0; i < 200 && link.pipe->connected(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_FALSE(link.pipe->connected());
    EXPECT_FALSE(link.pipe->send(kJsonFrame, "{}", 2));
    std::uint8_t type;
    std::vector<std::uint8_t> payload;
    EXPECT_FALSE(link.pipe->readMessage(type, payload)) << "the stream closed itself: the reader ends too";
}

TEST(ZipcFrames, FinishWritesWhatWasQueuedThenEndsTheWritingSide)
{
    Connected link;
    ASSERT_TRUE(link.pipe->send(kJsonFrame, R"({"t":"quit"})", 12));
    link.pipe->finish();
    EXPECT_FALSE(link.pipe->send(kJsonFrame, "{}", 2));
    // Five bytes of header and twelve of JSON make 17.
    const auto bytes = link.written(17);
    ASSERT_EQ(bytes.size(), 17u);
    EXPECT_EQ(std::string(bytes.begin() + 5, bytes.end()), R"({"t":"quit"})");
    // The end is polled for because the writer thread reaches it in its own time, after the queued
    // bytes.
    for (int i = 0; i < 200 && !link.peer->ended(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_TRUE(link.peer->ended());
    // What the plug-in still says is read: it never finds the pipe gone.
    const auto late = header(3, kJsonFrame);
    // Header and payload arrive in two pushes, and the reader has to join them into one message.
    link.peer->push(late.data(), late.size());
    link.peer->push("{}", 2);
    std::uint8_t type = 0;
    std::vector<std::uint8_t> payload;
    EXPECT_TRUE(link.pipe->readMessage(type, payload));
}

// ---- Blocks

std::uint64_t u64(const Shm& shm, std::size_t at)
{
    std::uint64_t v;
    std::memcpy(&v, shm.base() + at, 8);
    return v;
}

TEST(ZipcBlocks, SizesAndNames)
{
    // Odd sizes round the colour planes up: 7 by 5 has 35 bytes of brightness and two planes of 4
    // by 3, so 35 + 12 + 12 = 59.
    EXPECT_EQ(i420Size(7, 5), 59u);
    EXPECT_EQ(i420Size(1280, 720), 1382400u);
    // A block is 256 bytes of header and three slots of one picture each: 256 + 3 * 1382400.
    EXPECT_EQ(shmSizeFor(1280, 720), 4147456u);
    EXPECT_EQ(shmName("kz999999", 4294967295u, 4294967295u), "/kz999999-4294967295-4294967295");
    EXPECT_EQ(shmName("kz999999", 4294967295u, 4294967295u).size(), 31u);
    // Names are cut at 31 characters: one more digit in the prefix costs the last digit of the
    // final number.
    EXPECT_EQ(shmName("kz9999999", 4294967295u, 4294967295u), "/kz9999999-4294967295-429496729");
    EXPECT_EQ(shmName("kz5120", 7, 12), "/kz5120-7-12");
}

TEST(ZipcBlocks, TheHeaderNamesThreeAlignedSlots)
{
    auto shm = Shm::over(makeFakeSharedBlock(shmSizeFor(1280, 720)), "/kz1-1-1");
    shm->init();
    std::uint32_t magic;
    std::memcpy(&magic, shm->base(), 4);
    EXPECT_EQ(magic, kMagic);
    // The magic is also compared as bytes in memory, which fixes their order for a reader in
    // another language.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(shm->base()), 4), "NVKZ");
    EXPECT_EQ(u64(*shm, 16), 1382400u);
    // Each slot has a 32-byte descriptor, the first at offset 24, with the sequence at its start
    // and the data offset 24 bytes in. The third ends at 120, well before the pictures begin at
    // 256.
    for (std::size_t slot = 0; slot < 3; ++slot) {
        EXPECT_EQ(u64(*shm, 24 + slot * 32), 0u) << "empty";
        EXPECT_EQ(u64(*shm, 24 + slot * 32 + 24), 256 + slot * 1382400u);
    }
}

TEST(ZipcBlocks, APictureGoesPackedIntoItsSlot)
{
    auto shm = Shm::over(makeFakeSharedBlock(shmSizeFor(8, 8)), "/kz1-1-2");
    shm->init();
    // The planes hold different values, and their rows are padded to 10 and 6 bytes. Had the
    // padding been copied, the later planes would begin too late and the counts below would fail.
    std::vector<std::uint8_t> y(10 * 5, 1), u(6 * 3, 2), v(6 * 3, 3);
    Picture p;
    p.width = 7;
    p.height = 5;
    p.planes[0] = y.data();
    p.planes[1] = u.data();
    p.planes[2] = v.data();
    p.strides[0] = 10;  // wider than the picture: only 7 bytes a row are copied
    p.strides[1] = 6;
    p.strides[2] = 6;
    p.timestampUs = 1234;
    // The start value is no valid slot, so the result must come from writeVideo.
    std::uint32_t slot = 9;
    ASSERT_TRUE(shm->writeVideo(p, 4, slot));
    EXPECT_EQ(slot, 1u);
    // Sequence 4 went to slot 1, as 4 modulo 3 gives, and that slot's descriptor starts at 56.
    const std::size_t d = 24 + 32;
    EXPECT_EQ(u64(*shm, d), 4u);
    EXPECT_EQ(u64(*shm, d + 16), 1234u);
    const std::uint8_t* data = shm->base() + u64(*shm, d + 24);
    EXPECT_EQ(std::count(data, data + 35, 1), 35);
    EXPECT_EQ(std::count(data + 35, data + 47, 2), 12);
    EXPECT_EQ(std::count(data + 47, data + 59, 3), 12);
    EXPECT_EQ(data[59], 0) << "nothing after the packed planes";
}

TEST(ZipcBlocks, ABlockWithoutHeaderOrTooSmallIsNeverWritten)
{
    std::vector<std::uint8_t> y(64 * 64, 1);
    Picture p;
    p.width = 64;
    p.height = 64;
    // One buffer serves as all three planes: the brightness needs 4096 bytes and each colour plane
    // only 1024 of them.
    p.planes[0] = p.planes[1] = p.planes[2] = y.data();
    p.strides[0] = 64;
    p.strides[1] = p.strides[2] = 32;
    std::uint32_t slot = 0;
    auto unset = Shm::over(makeFakeSharedBlock(shmSizeFor(64, 64)), "/a");
    EXPECT_FALSE(unset->writeVideo(p, 1, slot)) << "no magic";
    // A slot here holds 1536 bytes, while a 64 by 64 picture needs 6144.
    auto small = Shm::over(makeFakeSharedBlock(shmSizeFor(32, 32)), "/b");
    small->init();
    EXPECT_FALSE(small->writeVideo(p, 1, slot)) << "slots too small";
    // Slot 1, where sequence 1 would go, still reads as empty: the refusal came before its
    // descriptor was touched.
    EXPECT_EQ(u64(*small, 24 + 32), 0u);
    auto fine = Shm::over(makeFakeSharedBlock(shmSizeFor(64, 64)), "/c");
    fine->init();
    // Zero is what an empty slot holds as its sequence, so no picture may carry it.
    EXPECT_FALSE(fine->writeVideo(p, 0, slot)) << "sequence 0";
    p.width = 0;
    EXPECT_FALSE(fine->writeVideo(p, 1, slot)) << "an empty picture";
}

TEST(ZipcBlocks, ABlockIsAFileOnlyWhileNamed)
{
    std::string error;
    auto shm = Shm::create("/kz-zipc-1-1", shmSizeFor(16, 16), &error);
    ASSERT_TRUE(shm) << error;
    EXPECT_TRUE(std::filesystem::exists(shmPath("/kz-zipc-1-1")));
    // The first block still holds the name, so a second create must fail rather than open or
    // resize it. On Linux 17 is EEXIST.
    EXPECT_FALSE(Shm::create("/kz-zipc-1-1", 4096, &error));
    EXPECT_EQ(error, "CreateFileMapping failed (17)");
    // Only the name goes here; the block object itself lives on until the test ends.
    shm->unlinkName();
    EXPECT_FALSE(std::filesystem::exists(shmPath("/kz-zipc-1-1")));
    // The shift is done in 64 bits, as 2 to the power 50 would not fit an int. Only the start of
    // the message is compared below, because the error number may differ between systems.
    EXPECT_FALSE(Shm::create("/kz-zipc-1-2", std::uint64_t(1) << 50, &error));
    EXPECT_EQ(error.rfind("CreateFileMapping failed (", 0), 0u) << error;
}

}  // namespace
}  // namespace kvn::zipc
