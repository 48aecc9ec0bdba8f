// The replay's Motion JPEG colours: BT.709 pictures turned into BT.601 as
// the recorder writes them, the limited-range mark in what it writes, and
// the decoder reading marked and unmarked pictures each in its own matrix.
#include "replay/camera_recorder.h"
#include "replay/jpeg_colours.h"
#include "replay/replay_decoder.h"
#include "replay_test_support.h"
#include "sources/video_frame.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include <array>
#include <cmath>

namespace kvn {
namespace {

// Limited-range Y, Cb, Cr of an R'G'B' colour (0..1) with luma weights kr, kb.
std::array<double, 3> limitedYcc(double r, double g, double b, double kr, double kb)
{
    // Green gets what the other two weights leave, so the three add up to 1 and any grey has y
    // equal to r, g and b, which puts both chroma values at 128.
    const double y = kr * r + (1 - kr - kb) * g + kb * b;
    // The divisors scale each difference to at most one half either way. Pure red in BT.709 gives
    // y = 0.2126, so Y = 62.6, Cb = 102.3 and Cr = 128 + 112 = 240.
    return {16 + 219 * y, 128 + 224 * (b - y) / (2 * (1 - kb)), 128 + 224 * (r - y) / (2 * (1 - kr))};
}

TEST(JpegColours, Bt709PicturesBecomeBt601)
{
    const QColor colours[] = {Qt::red, Qt::green, Qt::blue, Qt::yellow, Qt::cyan, Qt::magenta, Qt::white,
                              Qt::black, QColor(128, 128, 128), QColor(200, 120, 40)};
    for (const QColor& colour : colours) {
        const auto in = limitedYcc(colour.redF(), colour.greenF(), colour.blueF(), 0.2126, 0.0722);
        const auto want = limitedYcc(colour.redF(), colour.greenF(), colour.blueF(), 0.299, 0.114);
        // A 2 x 2 picture is one full 4:2:0 block: four luma values share a single pair of chroma
        // values.
        const std::uint8_t luma[4] = {std::uint8_t(std::lround(in[0])), std::uint8_t(std::lround(in[0])),
                                      std::uint8_t(std::lround(in[0])), std::uint8_t(std::lround(in[0]))};
        const std::uint8_t chroma[2] = {std::uint8_t(std::lround(in[1])), std::uint8_t(std::lround(in[2]))};
        std::uint8_t y[4] = {}, cb = 0, cr = 0;
        nv12Bt709ToI420Bt601(luma, chroma, 2, 2, y, 2, &cb, 1, &cr, 1);
        // The inputs were rounded to whole bytes before the conversion and its results are bytes
        // too, so a deviation of up to 1.5 is allowed.
        for (const std::uint8_t v : y)
            EXPECT_NEAR(v, want[0], 1.5) << colour.name().toStdString();
        EXPECT_NEAR(cb, want[1], 1.5) << colour.name().toStdString();
        EXPECT_NEAR(cr, want[2], 1.5) << colour.name().toStdString();
    }
}

TEST(JpegColours, TheMarkGoesOnceIntoJpegsOnly)
{
    const std::vector<std::uint8_t> bare = {0xFF, 0xD8, 0xFF, 0xD9};
    const std::vector<std::uint8_t> marked = withLimitedRangeMark(bare);
    EXPECT_FALSE(jpegMarkedLimited(bare));
    EXPECT_TRUE(jpegMarkedLimited(marked));
    EXPECT_EQ(std::vector<std::uint8_t>(marked.begin(), marked.begin() + 4),
              (std::vector<std::uint8_t>{0xFF, 0xD8, 0xFF, 0xFE}));
    // The mark is a JPEG comment segment put right after the start marker: 2 bytes of marker, 2 of
    // length and 10 of content, so 4 bytes become 18.
    EXPECT_EQ(marked.size(), bare.size() + 2 + 2 + 10);
    EXPECT_EQ(withLimitedRangeMark(marked), marked);
    const std::vector<std::uint8_t> other = {0x00, 0x01, 0x02};
    EXPECT_EQ(withLimitedRangeMark(other), other);
}

// A red picture as the compositor hands it over (BT.709, limited range).
RecordedFrame redPicture(double timeMs)
{
    const auto ycc = limitedYcc(1, 0, 0, 0.2126, 0.0722);
    const int width = 64, height = 36;
    RecordedFrame frame{.pixels = std::vector<std::uint8_t>(std::size_t(width) * height * 3 / 2), .width = width,
                        .height = height, .time = timeMs};
    std::fill_n(frame.pixels.begin(), width * height, std::uint8_t(std::lround(ycc[0])));
    // NV12 keeps chroma as interleaved Cb, Cr pairs after the luma: 64 x 36 = 2304 bytes of luma,
    // then 1152 of chroma filled with 102 and 240 in turn.
    for (std::size_t i = std::size_t(width) * height; i + 1 < frame.pixels.size(); i += 2) {
        frame.pixels[i] = std::uint8_t(std::lround(ycc[1]));
        frame.pixels[i + 1] = std::uint8_t(std::lround(ycc[2]));
    }
    return frame;
}

TEST(JpegColours, RecordedPicturesAreMarkedAndReadBackInTheirColours)
{
    CameraRecorder camera(test::held(test::freshFolder("jpeg-colours")), 0, 4, 0.0);
    camera.pushDroppingOldest(redPicture(test::kStart));
    // Pushing only queues the picture, so the recorder has to finish before it can be looked up.
    camera.finish();
    VideoIndexRecord record;
    std::vector<std::uint8_t> packet;
    ASSERT_TRUE(camera.lookup(test::kStart, record));
    ASSERT_TRUE(camera.readPacket(record, packet));
    EXPECT_TRUE(jpegMarkedLimited(packet));

    ReplayDecoder decoder;
    const QColor shown = decoder.decodeRgb(false, 1, packet).pixelColor(32, 18);
    EXPECT_GE(shown.red(), 250);
    // The limit tells the matrices apart: red stored as BT.601 (about 81, 90, 240) but read as
    // BT.709 would show a green of about 24.
    EXPECT_LE(shown.green() + shown.blue(), 6) << shown.name().toStdString();
    std::shared_ptr<VideoFrame> frame;
    ASSERT_TRUE(decoder.decode(false, 1, packet, frame));
    // decode() hands out the planes unconverted, so whoever draws them depends on these two fields
    // to choose the matrix and range.
    EXPECT_EQ(frame->colourSpace, 601);
    EXPECT_FALSE(frame->fullRange);
}

}  // namespace
}  // namespace kvn
