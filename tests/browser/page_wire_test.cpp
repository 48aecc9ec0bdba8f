// The page host's wire as the program reads it: packets that are whole are
// read back as sent (a long text through a block of its own), anything else
// is no packet; and pictures come out of the block only whole, of the size
// the program made it for, each once.
#include "platform/packet_channel.h"
#include "platform/shared_block.h"
#include "sources/browser/page_wire.h"

#include <QImage>
#include <gtest/gtest.h>
#include <unistd.h>

namespace kvn {
namespace {

using pagewire::Kind;
using pagewire::Packet;

struct Pair {
    std::unique_ptr<PacketChannel> program;
    std::unique_ptr<PacketChannel> host;
    Pair()
    {
        int helperEnd = -1;
        std::string error;
        program = PacketChannel::pair(&helperEnd, &error);
        host = PacketChannel::adopt(helperEnd, PacketChannel::Sending::WaitForRoom);
    }
};

std::optional<Packet> passed(PacketChannel& from, PacketChannel& to, const Packet& packet, std::vector<int> fds = {})
{
    if (!pagewire::send(from, packet, fds))
        return std::nullopt;
    std::vector<std::uint8_t> bytes;
    std::vector<int> descriptors;
    if (!to.receive(bytes, descriptors))
        return std::nullopt;
    std::optional<Packet> read = pagewire::read(bytes, descriptors);
    for (const int fd : descriptors)
        ::close(fd);
    return read;
}

}  // namespace

TEST(PageWire, PacketsArriveAsSentAndALongTextThroughABlock)
{
    Pair pair;
    Packet script;
    script.kind = Kind::Script;
    script.id = 7;
    script.v[0] = 1;
    script.x = 0.25;
    script.text = "document.title";
    std::optional<Packet> got = passed(*pair.program, *pair.host, script);
    ASSERT_TRUE(got);
    EXPECT_EQ(got->kind, Kind::Script);
    EXPECT_EQ(got->id, 7u);
    EXPECT_EQ(got->v[0], 1);
    EXPECT_EQ(got->x, 0.25);
    EXPECT_EQ(got->text, "document.title");

    script.text = QByteArray(3 * int(PacketChannel::kMaxPacket), 's');  // past one packet
    got = passed(*pair.program, *pair.host, script);
    ASSERT_TRUE(got) << "a text longer than a packet";
    EXPECT_EQ(got->text, script.text);
}

TEST(PageWire, BytesThatAreNoPacketAreRefused)
{
    Packet packet;
    packet.kind = Kind::Console;
    packet.text = "abc:AAAA";
    Pair pair;
    ASSERT_TRUE(pagewire::send(*pair.host, packet));
    std::vector<std::uint8_t> whole;
    std::vector<int> none;
    ASSERT_TRUE(pair.program->receive(whole, none));
    const struct {
        const char* what;
        std::vector<std::uint8_t> bytes;
    } cases[] = {
        {"shorter than a head", std::vector<std::uint8_t>(whole.begin(), whole.begin() + 40)},
        {"a text cut short", std::vector<std::uint8_t>(whole.begin(), whole.end() - 1)},
        {"a text longer than it says", [&] { auto b = whole; b.push_back('x'); return b; }()},
        {"an unknown kind", [&] { auto b = whole; b[0] = 0x77; return b; }()},
        {"a text in a block without the block", [&] { auto b = whole; b[2] = 1; return b; }()},
    };
    for (const auto& c : cases) {
        std::vector<int> descriptors;
        EXPECT_FALSE(pagewire::read(c.bytes, descriptors)) << c.what;
    }
    std::vector<int> descriptors;
    EXPECT_TRUE(pagewire::read(whole, descriptors)) << "the packet itself";
}

TEST(PageWire, APictureComesOutWholeOfTheProgramsSizeAndOnce)
{
    SharedBlockError error;
    const std::unique_ptr<SharedBlock> block = createSealedSharedBlock(pagewire::blockBytes(64, 32), &error);
    ASSERT_TRUE(block);
    QImage red(64, 32, QImage::Format_ARGB32_Premultiplied);
    red.fill(QColor(255, 0, 0));
    ASSERT_TRUE(pagewire::writePicture(*block, 64, 32, red, 1));
    std::uint64_t shown = 0;
    std::optional<QImage> got = pagewire::readPicture(*block, 64, 32, shown);
    ASSERT_TRUE(got);
    EXPECT_EQ(got->pixel(10, 10), red.pixel(10, 10));
    EXPECT_EQ(shown, 1u);
    EXPECT_FALSE(pagewire::readPicture(*block, 64, 32, shown)) << "no new picture";

    QImage blue(64, 32, QImage::Format_ARGB32_Premultiplied);
    blue.fill(QColor(0, 0, 255));
    EXPECT_FALSE(pagewire::writePicture(*block, 32, 32, blue, 2)) << "not the block's size";
    EXPECT_FALSE(pagewire::writePicture(*block, 640, 320, blue, 2)) << "past the block";
    ASSERT_TRUE(pagewire::writePicture(*block, 64, 32, blue, 2));
    EXPECT_FALSE(pagewire::readPicture(*block, 640, 320, shown)) << "a size the block was not made for";
    got = pagewire::readPicture(*block, 64, 32, shown);
    ASSERT_TRUE(got);
    EXPECT_EQ(got->pixel(0, 0), blue.pixel(0, 0));

    // A slot the writer is still on (its sequence 0) is passed over.
    ASSERT_TRUE(pagewire::writePicture(*block, 64, 32, red, 3));
    std::memset(block->data() + 64 + 8 * 0, 0, 8);  // slot 3 % 3 = 0, being written
    EXPECT_FALSE(pagewire::readPicture(*block, 64, 32, shown));
}

// Whether a copied picture is opaque, and whether it is clear (nothing
// drawn), is judged on every pixel of the copy, the last of a row of odd
// width and the last row among them: one odd pixel in a filled picture
// makes it not opaque, one faint pixel in a clear one makes it not clear.
TEST(PageWire, ACopyIsOpaqueOrClearOnlyWhenEveryPixelIs)
{
    struct Case {
        int width;
        QPoint odd;  // (-1, -1): none
        const char* what;
    };
    const Case cases[] = {
        {64, {-1, -1}, "every pixel alike"}, {63, {-1, -1}, "an odd width, every pixel alike"},
        {64, {0, 0}, "the first pixel"},     {64, {37, 11}, "a pixel within"},
        {63, {62, 5}, "the last of an odd row"}, {64, {63, 31}, "the last pixel"},
    };
    // The copy's {opaque, clear} of a picture filled with `fill`, `pixel` at the odd place.
    auto judged = [](const Case& c, QColor fill, QRgb pixel) {
        SharedBlockError error;
        const std::unique_ptr<SharedBlock> block = createSealedSharedBlock(pagewire::blockBytes(c.width, 32), &error);
        EXPECT_TRUE(block);
        QImage picture(c.width, 32, QImage::Format_ARGB32_Premultiplied);
        picture.fill(fill);
        if (c.odd.x() >= 0)
            picture.setPixel(c.odd, pixel);
        EXPECT_TRUE(pagewire::writePicture(*block, c.width, 32, picture, 1));
        std::vector<std::uint8_t> out(std::size_t(c.width) * 4 * 32);
        bool opaque = false, clear = false;
        EXPECT_TRUE(pagewire::copyPicture(*block, c.width, 32, 1, out.data(), std::size_t(c.width) * 4, &opaque,
                                          &clear));
        return std::pair(opaque, clear);
    };
    for (const Case& c : cases) {
        const bool alike = c.odd.x() < 0;
        EXPECT_EQ(judged(c, QColor(0, 200, 0), qRgba(0, 100, 0, 128)), std::pair(alike, false))
            << "filled, a see-through pixel: " << c.what;
        EXPECT_EQ(judged(c, Qt::transparent, qRgba(0, 0, 0, 1)), std::pair(false, alike))
            << "clear, a faint pixel: " << c.what;
    }
}

TEST(PageWire, AHelperCannotShrinkTheBlockUnderTheProgram)
{
    SharedBlockError error;
    const std::unique_ptr<SharedBlock> block = createSealedSharedBlock(1 << 16, &error);
    ASSERT_TRUE(block);
    const int handed = ::dup(block->descriptor());
    EXPECT_NE(::ftruncate(handed, 0), 0) << "sealed against shrinking";
    const std::unique_ptr<SharedBlock> mapped = mapSealedSharedBlock(handed);
    ASSERT_TRUE(mapped);
    mapped->data()[100] = 42;
    EXPECT_EQ(block->data()[100], 42) << "one memory";
    int plain[2];
    ASSERT_EQ(::pipe(plain), 0);
    EXPECT_FALSE(mapSealedSharedBlock(plain[0])) << "not a sealed block";
    ::close(plain[1]);
}

}  // namespace kvn
