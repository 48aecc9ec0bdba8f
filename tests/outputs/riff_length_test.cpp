// What a growing AVI file's headers leave to its trailer, found in its
// bytes and filled in through the file's descriptor, in its first RIFF
// and in the AVIX an OpenDML file opens past 1 GB; and a WAV file's sizes.
#include "outputs/encoder/riff_length.h"
#include "session_fixture.h"

#include <gtest/gtest.h>

#include <QFile>
#include <fcntl.h>
#include <unistd.h>

namespace kvn::test {

// The file's bytes as the muxer lays them out (apart from other suites' helpers).
namespace avi_bytes {

using Bytes = std::vector<unsigned char>;

void word(Bytes& bytes, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

std::uint32_t wordAt(const Bytes& bytes, std::size_t at)
{
    return std::uint32_t(bytes[at]) | std::uint32_t(bytes[at + 1]) << 8 | std::uint32_t(bytes[at + 2]) << 16
           | std::uint32_t(bytes[at + 3]) << 24;
}

Bytes chunk(const char* code, const Bytes& data)
{
    Bytes bytes(code, code + 4);
    word(bytes, std::uint32_t(data.size()));
    bytes.insert(bytes.end(), data.begin(), data.end());
    return bytes;
}

// A list of `size` (its real one, or -1 as the muxer writes an open one).
Bytes list(const char* code, const char* type, const Bytes& data, bool open = false)
{
    Bytes bytes(code, code + 4);
    word(bytes, open ? 0xFFFFFFFF : std::uint32_t(data.size() + 4));
    bytes.insert(bytes.end(), type, type + 4);
    bytes.insert(bytes.end(), data.begin(), data.end());
    return bytes;
}

// A stream header of `type` with a sample size.
Bytes streamHeader(const char* type, std::uint32_t sampleSize)
{
    Bytes data(type, type + 4);
    data.resize(56, 0);
    for (int i = 0; i < 4; ++i)
        data[44 + std::size_t(i)] = static_cast<unsigned char>(sampleSize >> (8 * i));
    return chunk("strh", data);
}

Bytes joined(const std::vector<Bytes>& parts)
{
    Bytes all;
    for (const Bytes& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// The head FFmpeg's muxer writes: a picture and a sound stream of 4-byte
// samples, an INFO list, and the 'movi' list open, of `data` bytes so far.
Bytes openAvi(std::size_t data)
{
    const Bytes header = list("LIST", "hdrl",
                              joined({chunk("avih", Bytes(56, 0)), list("LIST", "strl", streamHeader("vids", 0)),
                                      list("LIST", "strl", joined({streamHeader("auds", 4), chunk("strf", Bytes(16, 0))}))}));
    return joined({list("RIFF", "AVI ", joined({header, list("LIST", "INFO", chunk("ISFT", Bytes(6, 'x'))),
                                                chunk("JUNK", Bytes(20, 0)), list("LIST", "movi", Bytes(data, 0xAB), true)}),
                        true)});
}

Bytes written(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    return Bytes(bytes.begin(), bytes.end());
}

void write(const QString& path, const Bytes& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size()));
}

}  // namespace avi_bytes

TEST(AviLengthTest, AnOpenHeaderIsFoundAndNothingElse)
{
    using namespace avi_bytes;
    const enc::AviHeader header = enc::aviHeader(openAvi(100));
    ASSERT_EQ(header.streams.size(), 2u);
    EXPECT_EQ(header.totalFrames, 12 + 12 + 8 + 16);
    EXPECT_TRUE(header.streams[0].video);
    EXPECT_EQ(header.streams[0].sampleSize, 0u);
    EXPECT_FALSE(header.streams[1].video);
    EXPECT_EQ(header.streams[1].sampleSize, 4u);
    const Bytes head = openAvi(100);
    EXPECT_EQ(wordAt(head, std::size_t(header.movi)), 0x5453494Cu) << "'LIST' at the 'movi' list";

    struct Case {
        const char* what;
        Bytes head;
    };
    Bytes wave = openAvi(0);
    std::copy_n("WAVE", 4, wave.begin() + 8);
    const Case cases[] = {
        {"not a RIFF", Bytes(300, 0x47)},
        {"a RIFF of another kind", wave},
        {"cut before its 'movi' list", Bytes(head.begin(), head.begin() + 200)},
        {"nothing", Bytes()},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(enc::aviHeader(c.head).streams.empty()) << c.what;
}

TEST(AviLengthTest, TheOpenRiffStatesWhatItHolds)
{
    using namespace avi_bytes;
    const QString path = mediaPath("avi-length", "take.avi");
    const Bytes first = openAvi(1000);
    const enc::AviHeader header = enc::aviHeader(first);
    ASSERT_EQ(header.streams.size(), 2u);

    // In the first RIFF: its sizes, the total frames and each stream's length.
    write(path, first);
    int fd = ::open(path.toLocal8Bit().constData(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(enc::stateAviLength(fd, header, std::int64_t(first.size()), 25, {{25, 9000}, {30, 19200}}));
    Bytes bytes = written(path);
    EXPECT_EQ(wordAt(bytes, 4), first.size() - 8);
    EXPECT_EQ(wordAt(bytes, std::size_t(header.movi) + 4), first.size() - std::size_t(header.movi) - 8);
    EXPECT_EQ(wordAt(bytes, std::size_t(header.totalFrames)), 25u);
    EXPECT_EQ(wordAt(bytes, std::size_t(header.streams[0].length)), 25u) << "the pictures' frames";
    EXPECT_EQ(wordAt(bytes, std::size_t(header.streams[1].length)), 4800u) << "the sound's samples";
    // Stated once, it is found again as the file grows.
    ASSERT_TRUE(enc::stateAviLength(fd, header, std::int64_t(first.size()), 26, {{26, 9300}, {31, 19840}}));
    EXPECT_EQ(wordAt(written(path), std::size_t(header.streams[0].length)), 26u);
    ::close(fd);

    // Past 1 GB the muxer closed the first RIFF (its sizes its own) and
    // opened an AVIX: that one grows, the first RIFF's counts wait for the
    // trailer.
    Bytes closed = written(path);
    const Bytes avix = list("RIFF", "AVIX", list("LIST", "movi", Bytes(500, 0xCD), true), true);
    const std::size_t riff = closed.size();
    closed.insert(closed.end(), avix.begin(), avix.end());
    write(path, closed);
    fd = ::open(path.toLocal8Bit().constData(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(enc::stateAviLength(fd, header, std::int64_t(closed.size()), 40, {{40, 15000}, {50, 32000}}));
    ::close(fd);
    bytes = written(path);
    EXPECT_EQ(wordAt(bytes, 4), first.size() - 8) << "the first RIFF as it was";
    EXPECT_EQ(wordAt(bytes, std::size_t(header.totalFrames)), 26u) << "the total as the first RIFF left it";
    EXPECT_EQ(wordAt(bytes, riff + 4), avix.size() - 8);
    EXPECT_EQ(wordAt(bytes, riff + 12 + 4), avix.size() - 12 - 8) << "the AVIX's 'movi' list";
    EXPECT_EQ(wordAt(bytes, std::size_t(header.streams[0].length)), 40u);
    EXPECT_EQ(wordAt(bytes, std::size_t(header.streams[1].length)), 8000u);
    EXPECT_FALSE(enc::stateAviLength(-1, header, std::int64_t(closed.size()), 40, {{40, 15000}, {50, 32000}}));
}

// The head FFmpeg's WAV muxer writes (its RIFF and 'data' sizes -1, an INFO
// list between), and `data` bytes of sound after it.
avi_bytes::Bytes openWav(std::size_t data)
{
    using namespace avi_bytes;
    Bytes head = avi_bytes::joined({Bytes{'R', 'I', 'F', 'F'}, Bytes(4, 0xFF), Bytes{'W', 'A', 'V', 'E'}, chunk("fmt ", Bytes(16, 0)),
                         list("LIST", "INFO", chunk("ISFT", Bytes(14, 'x'))), Bytes{'d', 'a', 't', 'a'}, Bytes(4, 0xFF)});
    head.insert(head.end(), data, 0x5A);
    return head;
}

TEST(WavLengthTest, AGrowingWavStatesItsSizes)
{
    using namespace avi_bytes;
    const Bytes head = openWav(960);
    const enc::WavHeader header = enc::wavHeader(head);
    ASSERT_EQ(header.data, std::int64_t(head.size() - 960 - 8));

    const QString path = mediaPath("wav-length", "take.wav");
    write(path, head);
    const int fd = ::open(path.toLocal8Bit().constData(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(enc::stateWavLength(fd, header, std::int64_t(head.size())));
    EXPECT_FALSE(enc::stateWavLength(fd, header, header.data)) << "an end before the sound";
    Bytes bytes = written(path);
    EXPECT_EQ(wordAt(bytes, 4), head.size() - 8);
    EXPECT_EQ(wordAt(bytes, std::size_t(header.data) + 4), 960u);
    // Past 4 GB: unknown again, which a reader takes to the file's end, never
    // a size that stops it short.
    ASSERT_TRUE(enc::stateWavLength(fd, header, header.data + 8 + 0xFFFFFFF0LL));
    bytes = written(path);
    EXPECT_EQ(wordAt(bytes, 4), 0xFFFFFFFFu);
    EXPECT_EQ(wordAt(bytes, std::size_t(header.data) + 4), 0xFFFFFFF0u) << "the sound still within 32 bits";
    ASSERT_TRUE(enc::stateWavLength(fd, header, header.data + 8 + 0x100000000LL));
    EXPECT_EQ(wordAt(written(path), std::size_t(header.data) + 4), 0xFFFFFFFFu);
    ::close(fd);
    EXPECT_FALSE(enc::stateWavLength(-1, header, std::int64_t(head.size())));

    struct Case {
        const char* what;
        Bytes head;
    };
    const Case cases[] = {
        {"an AVI", openAvi(100)},
        {"cut before its 'data' chunk", Bytes(head.begin(), head.begin() + 40)},
        {"not a RIFF", Bytes(300, 0x47)},
        {"nothing", Bytes()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(enc::wavHeader(c.head).data, -1) << c.what;
}

}  // namespace kvn::test
