// The Audio Recorder's WAV files: sample codes, the header and its caps,
// and what a full disk leaves behind.
#include "audio/wav_writer.h"
#include "platform/held_folder.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <cstring>
#include <limits>
#include <sys/resource.h>
#include <vector>

namespace kvn {
namespace {

// Copies the bytes instead of casting the pointer, so `at` need not be aligned. The result is the
// file's value on a little-endian host.
std::uint32_t le32(const QByteArray& bytes, int at)
{
    std::uint32_t v = 0;
    std::memcpy(&v, bytes.constData() + at, 4);
    return v;
}

// Builds the code from unsigned bytes and then extends the sign by hand: 01 00 80 is 0x800001 =
// 8388609, less 16777216 gives -8388607.
std::int32_t sample24(const QByteArray& bytes, qint64 at)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData() + at);
    std::int32_t v = p[0] | (p[1] << 8) | (p[2] << 16);
    return v & 0x800000 ? v - 0x1000000 : v;
}

// A file that cannot be opened gives an empty array, which the tests' size checks then catch.
QByteArray readAll(const std::string& path)
{
    QFile file(QString::fromStdString(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class WavWriterTest : public ::testing::Test {
protected:
    std::string path(const char* name) const { return dir.filePath(name).toStdString(); }
    // A new file in the test's folder, held as the recorder holds it.
    bool open(WavWriter& writer, const char* name) const
    {
        // The folder is tested first because it is dereferenced right after; without one the
        // result is false, as for a writer that fails to open.
        const HeldFile file = holdNow(dir.filePath(name));
        return file.folder && writer.open(*file.folder, file.name.toStdString(), path(name));
    }
    QTemporaryDir dir;
};

TEST_F(WavWriterTest, SamplesBecomeSymmetric24BitCodes)
{
    const float inf = std::numeric_limits<float>::infinity();
    // Values beyond full scale, infinities included, clamp to the ends, and NaN becomes silence.
    // Halves round away from zero: 0.5 × 8388607 = 4194303.5 becomes 4194304, and its negative
    // mirrors it.
    const struct {
        float sample;
        std::int32_t code;
    } cases[] = {
        {1.0f, 0x7FFFFF},  {2.5f, 0x7FFFFF},   {inf, 0x7FFFFF},  {-1.0f, -8388607}, {-3.0f, -8388607},
        {-inf, -8388607},  {0.5f, 4194304},    {-0.5f, -4194304}, {0.0f, 0},        {std::nanf(""), 0},
        {1.0f / 8388607.0f, 1},
    };
    std::vector<float> samples;
    for (const auto& c : cases)
        samples.push_back(c.sample);
    // The writer takes whole stereo frames, so the 11 cases are padded to 12 samples: 6 frames, 36
    // data bytes, a file of 80 bytes.
    if (samples.size() % 2)
        samples.push_back(0.0f);
    WavWriter writer;
    ASSERT_TRUE(open(writer, "codes.wav"));
    writer.write(samples.data(), samples.size() / 2);
    writer.close();
    const QByteArray bytes = readAll(path("codes.wav"));
    ASSERT_EQ(bytes.size(), 44 + qint64(samples.size()) * 3);
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(sample24(bytes, 44 + qint64(i) * 3), cases[i].code) << "sample " << cases[i].sample;
    // The code 0x800000 never occurs: the scale is symmetric.
    EXPECT_EQ(wavSampleCode(-1.0f) & 0xFFFFFF, 0x800001);
}

TEST_F(WavWriterTest, HeaderMatchesTheFileAtEveryStage)
{
    WavWriter writer;
    ASSERT_TRUE(open(writer, "take.wav"));
    // Read through a second handle while the writer is still open: the header must already be in
    // the file and describe an empty take, with a RIFF size of 0x24 = 36.
    QByteArray bytes = readAll(path("take.wav"));
    ASSERT_EQ(bytes.size(), 44);
    EXPECT_EQ(bytes.left(16), QByteArray("RIFF\x24\0\0\0WAVEfmt ", 16));
    EXPECT_EQ(le32(bytes, 16), 16u);
    EXPECT_EQ(le32(bytes, 20), 1u | (2u << 16));  // PCM, 2 channels
    EXPECT_EQ(le32(bytes, 24), 48000u);
    // Bytes per second: 48000 frames × 2 channels × 3 bytes.
    EXPECT_EQ(le32(bytes, 28), 288000u);
    // Two 16-bit fields read as one number: 6 bytes per frame in the low half, 24 bits per sample
    // in the high half.
    EXPECT_EQ(le32(bytes, 32), 6u | (24u << 16));
    EXPECT_EQ(bytes.mid(36, 4), QByteArray("data"));
    EXPECT_EQ(le32(bytes, 40), 0u);

    const std::vector<float> block(480 * 2, 0.25f);
    for (int i = 0; i < 3; ++i)
        writer.write(block.data(), 480);
    writer.writeHeader();  // a refresh mid-take
    bytes = readAll(path("take.wav"));
    // One block is 480 × 2 × 3 = 2880 bytes, and three have been written so far.
    EXPECT_EQ(le32(bytes, 40), 3u * 2880u);
    writer.write(block.data(), 480);  // continues after the data, not over the header
    writer.close();
    bytes = readAll(path("take.wav"));
    ASSERT_EQ(bytes.size(), 44 + 4 * 2880);
    EXPECT_EQ(le32(bytes, 40), std::uint32_t(bytes.size() - 44));
    EXPECT_EQ(le32(bytes, 4), std::uint32_t(bytes.size() - 8));
    EXPECT_EQ(sample24(bytes, 44), 2097152);  // 0.25 × 8388607 = 2097151.75
}

TEST_F(WavWriterTest, TakesPastTheCapKeepTheCapsAndAppendBeyond4GiB)
{
    WavWriter writer;
    ASSERT_TRUE(open(writer, "long.wav"));
    const std::uint64_t preset = 4831838208;  // 4.5 GiB of whole frames, a sparse file
    writer.presetDataBytes(preset);
    const std::vector<float> block(100 * 2, 0.5f);
    writer.write(block.data(), 100);
    writer.writeHeader();
    writer.write(block.data(), 100);  // the header refresh left the position at the data's end
    // The count goes on in 64 bits past the header's cap: two blocks of 100 frames at 6 bytes add
    // 1200.
    EXPECT_EQ(writer.dataBytes(), preset + 1200);
    writer.close();
    QFile file(QString::fromStdString(path("long.wav")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.size(), qint64(44 + preset + 1200));
    const QByteArray header = file.read(44);
    // The capped size is still a whole number of frames, 715827874 × 6, and the RIFF size below is
    // 36 more, so both fit in 32 bits.
    EXPECT_EQ(le32(header, 40), 4294967244u);
    EXPECT_EQ(le32(header, 4), 4294967280u);
    // The second block starts 600 bytes after the preset data. Finding its first sample here shows
    // that refreshing the header did not move the place of the next write.
    ASSERT_TRUE(file.seek(qint64(44 + preset + 600)));
    EXPECT_EQ(sample24(file.read(3), 0), 4194304);
}

// A write limit hit mid-take (a full disk behaves alike): the file keeps the
// whole frames it took and the header claims exactly those.
TEST_F(WavWriterTest, AFileSizeLimitLeavesAConsistentFile)
{
    // By default, crossing the file size limit ends the process with this signal. Ignored, it lets
    // the write call fail with an error that the writer can handle.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    WavWriter writer;
    ASSERT_TRUE(open(writer, "full.wav"));
    const std::vector<float> block(1000 * 2, 0.5f);
    rlimit limited = old;
    limited.rlim_cur = 44 + 1000;  // 166 whole frames and a torn one
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    writer.write(block.data(), 1000);
    writer.write(block.data(), 1000);  // refused entirely
    const std::uint64_t counted = writer.dataBytes();
    // Closed while the limit still stands: rewriting the header touches only the first 44 bytes,
    // which lie below it.
    writer.close();
    // The limit holds for the whole process, so it is lifted before the results are judged.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_EQ(counted, 996u);
    const QByteArray bytes = readAll(path("full.wav"));
    // 1000 bytes would hold 166 frames (996 bytes) and 4 bytes of the next. Those 4 must be gone
    // from the file, not just left out of the count.
    ASSERT_EQ(bytes.size(), 44 + 996);
    EXPECT_EQ(le32(bytes, 40), 996u);
    EXPECT_EQ(le32(bytes, 4), 996u + 36u);
}

TEST_F(WavWriterTest, AFileThatCannotBeCreatedIsNotOpen)
{
    WavWriter writer;
    EXPECT_FALSE(open(writer, "no-such-folder/take.wav"));
    EXPECT_FALSE(writer.isOpen());
    const float frame[2] = {0.1f, 0.1f};
    // Writing without an open file is allowed and counts nothing.
    writer.write(frame, 1);  // harmless
    EXPECT_EQ(writer.dataBytes(), 0u);
}

}  // namespace
}  // namespace kvn
