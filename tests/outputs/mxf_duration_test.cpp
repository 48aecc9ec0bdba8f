// The durations an open MXF header leaves unknown, found in its bytes and
// filled in through the file's descriptor.
#include "outputs/encoder/mxf_duration.h"
#include "session_fixture.h"

#include <gtest/gtest.h>

#include <QFile>
#include <fcntl.h>
#include <unistd.h>

namespace kvn::test {

namespace {

using Bytes = std::vector<unsigned char>;

// A KLV item: the SMPTE label, `kind` (bytes 4-5), `last` (bytes 13-14), a
// BER length and the value.
Bytes klv(unsigned char kind4, unsigned char kind5, unsigned char at13, const Bytes& value, bool longLength = false)
{
    // The key takes 16 bytes, so a value starts 17 bytes into an item with a short length and 20
    // bytes into one with a long length. The expected slot offsets below are built on these two
    // sizes.
    Bytes item = {0x06, 0x0E, 0x2B, 0x34, kind4, kind5, 0x01, 0x01, 0x0D, 0x01, 0x02, 0x01, 0x01, at13, 0x01, 0x00};
    if (longLength) {
        // 0x83 announces three length bytes. The first stays zero and the other two carry the
        // size, so this form can state at most 65535.
        item.insert(item.end(), {0x83, 0x00, std::uint8_t(value.size() >> 8), std::uint8_t(value.size())});
    } else {
        // The short form is one byte and reaches 127, because a set high bit would announce the
        // long form. The largest value sent this way is the partition pack's 88 bytes.
        item.push_back(std::uint8_t(value.size()));
    }
    item.insert(item.end(), value.begin(), value.end());
    return item;
}

Bytes partitionPack() { return klv(0x02, 0x05, 0x02, Bytes(88, 0)); }
Bytes primerPack() { return klv(0x02, 0x05, 0x05, Bytes(24, 0)); }
Bytes fill(std::size_t size)
{
    Bytes item = klv(0x01, 0x01, 0x00, Bytes(size, 0));
    const unsigned char fillKey[] = {0x03, 0x01, 0x02, 0x10, 0x01};
    // Key bytes 8 to 12 are replaced in place, so the length still fits the value. fill(40) is 57
    // bytes that the search has to step over to reach the set behind it.
    std::copy(std::begin(fillKey), std::end(fillKey), item.begin() + 8);
    return item;
}
Bytes essence() { return klv(0x01, 0x02, 0x01, Bytes(32, 0xAB)); }

// A local set whose items are (tag, value); `unknown` durations hold -1.
Bytes localSet(const std::vector<std::pair<unsigned, Bytes>>& items, bool longLength = false)
{
    Bytes value;
    for (const auto& [tag, bytes] : items) {
        // An item is a two-byte tag and a two-byte size, high byte first, followed by its value. A
        // duration's bytes therefore begin four bytes after its item does.
        value.insert(value.end(), {std::uint8_t(tag >> 8), std::uint8_t(tag), std::uint8_t(bytes.size() >> 8),
                                   std::uint8_t(bytes.size())});
        value.insert(value.end(), bytes.begin(), bytes.end());
    }
    return klv(0x02, 0x53, 0x0F, value, longLength);
}
const Bytes kUnknown(8, 0xFF);
// This is 150 with the high byte first, the same count the write test passes in, so the bytes in
// the file can be compared with it directly.
const Bytes kKnown = {0, 0, 0, 0, 0, 0, 0, 150};
const Bytes kUid(16, 0x11);

Bytes joined(const std::vector<Bytes>& parts)
{
    Bytes all;
    for (const Bytes& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

}  // namespace

TEST(MxfDurationTest, UnknownDurationsOfTheHeaderMetadataAreFound)
{
    const Bytes sequence = localSet({{0x3C0A, kUid}, {0x0201, kUid}, {0x0202, kUnknown}});
    const Bytes clip = localSet({{0x0202, kUnknown}, {0x1101, Bytes(32, 0)}}, true);
    const Bytes track = localSet({{0x4801, {0, 0, 0, 2}}, {0x4B01, {0, 0, 0, 25, 0, 0, 0, 1}}});
    const Bytes open = joined({partitionPack(), primerPack(), track, sequence, fill(40), clip, essence()});
    // Where each duration's value lies: after its set's key, length, and the items before it.
    const std::size_t sequenceAt = partitionPack().size() + primerPack().size() + track.size();
    const std::size_t clipAt = sequenceAt + sequence.size() + fill(40).size();
    // Partition (105), primer (41) and track (37) put the sequence at 183, and its slot at 183 +
    // 61 = 244. The sequence (69) and the fill (57) then put the clip at 309, and its slot at 309
    // + 24 = 333.
    const std::vector<std::int64_t> want = {std::int64_t(sequenceAt + 17 + 20 + 20 + 4),
                                            std::int64_t(clipAt + 16 + 4 + 4)};
    EXPECT_EQ(enc::mxfDurationSlots(open), want);

    struct Case {
        const char* what;
        Bytes head;
        std::size_t slots;
    };
    const Case cases[] = {
        {"a header its trailer completed",
         joined({partitionPack(), primerPack(), localSet({{0x0202, kKnown}}), essence()}), 0},
        {"a duration of another size", joined({partitionPack(), localSet({{0x0202, Bytes(4, 0xFF)}})}), 0},
        {"durations after the essence", joined({partitionPack(), essence(), sequence}), 0},
        {"no header partition first", joined({primerPack(), sequence}), 0},
        {"a set cut short", Bytes(open.begin(), open.begin() + std::ptrdiff_t(clipAt + 30)), 1},
        {"not MXF", Bytes(300, 0x47), 0},
        {"nothing", Bytes(), 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(enc::mxfDurationSlots(c.head).size(), c.slots) << c.what;
}

TEST(MxfDurationTest, TheCountIsWrittenIntoEverySlot)
{
    const Bytes head = joined({partitionPack(), localSet({{0x0202, kUnknown}}), localSet({{0x0202, kUnknown}})});
    const QString path = mediaPath("mxf-duration", "head.mxf");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(reinterpret_cast<const char*>(head.data()), qint64(head.size()));
    // Closing flushes what QFile still buffers, before the raw descriptor opens the same file.
    file.close();
    const std::vector<std::int64_t> slots = enc::mxfDurationSlots(head);
    // With an empty list the comparison loop further down would pass without checking a single
    // byte.
    ASSERT_EQ(slots.size(), 2u);
    const int fd = ::open(path.toLocal8Bit().constData(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    EXPECT_TRUE(enc::stateMxfDuration(fd, slots, 150));
    ::close(fd);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray written = file.readAll();
    for (const std::int64_t slot : slots)
        EXPECT_EQ(written.mid(slot, 8), QByteArray(reinterpret_cast<const char*>(kKnown.data()), 8));
    EXPECT_TRUE(enc::mxfDurationSlots(Bytes(written.begin(), written.end())).empty()) << "no longer unknown";
    EXPECT_FALSE(enc::stateMxfDuration(-1, slots, 150));
}

}  // namespace kvn::test
