#include "platform/camera_rig.h"
#include "sources/capture/ds_sink.h"
#include "sources/capture/picture_conversion.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QRect>
#include <vector>

namespace kvn {
namespace {

Fmt fmtOf(const std::string& subtype, int w, int h)
{
    MediaTypeDesc mt;
    mt.subtype = subtype;
    mt.biWidth = w;
    mt.biHeight = h;
    Fmt fmt;
    EXPECT_TRUE(parseMediaType(mt, &fmt));
    return fmt;
}

TEST(PictureConversion, NeedsEveryRowOfTheFormat)
{
    const struct {
        const char* subtype;
        int w, h;
        std::uint64_t need;
        PixFmt format;
    } rows[] = {
        {"YUY2", 1280, 720, 1843200, PixFmt::Yuy2},
        {"NV12", 1920, 1080, 3110400, PixFmt::Nv12},
        {"YV12", 1920, 1080, 3110400, PixFmt::I420},
        {"v210", 1280, 720, 3456ull * 720, PixFmt::YuvPlanar},
    };
    for (const auto& row : rows) {
        const Fmt fmt = fmtOf(row.subtype, row.w, row.h);
        std::vector<unsigned char> bytes(row.need);
        EXPECT_FALSE(toVideoFrame(bytes.data(), row.need - 1, fmt)) << row.subtype;
        auto frame = toVideoFrame(bytes.data(), row.need, fmt);
        ASSERT_TRUE(frame) << row.subtype;
        EXPECT_EQ(frame->format, row.format) << row.subtype;
        EXPECT_FALSE(frame->fullRange);
    }
}

TEST(PictureConversion, ChromaPlanesAndColourSpaces)
{
    // A 4x2 YV12 picture: V comes first in the source, U second.
    const Fmt yv12 = fmtOf("YV12", 4, 2);
    const unsigned char bytes[] = {1, 2, 3, 4, 5, 6, 7, 8, /*V*/ 200, 201, /*U*/ 100, 101};
    auto frame = toVideoFrame(bytes, sizeof bytes, yv12);
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->planes[1][0], 100);
    EXPECT_EQ(frame->planes[2][1], 201);
    EXPECT_EQ(frame->planes[0][7], 8);

    struct {
        const char* subtype;
        int h;
        int space;
    } spaces[] = {{"HDYC", 576, 709}, {"UYVY", 576, 601}, {"UYVY", 720, 709}, {"NV12", 1080, 709}};
    for (const auto& row : spaces) {
        const Fmt fmt = fmtOf(row.subtype, 16, row.h);
        std::vector<unsigned char> data(std::size_t(fmt.stride) * std::size_t(row.h) * 2);
        EXPECT_EQ(toVideoFrame(data.data(), data.size(), fmt)->colourSpace, row.space) << row.subtype << row.h;
    }
}

TEST(PictureConversion, RgbRowsUprightAndAlpha)
{
    // Bottom-up RGB32: the last source row is the top of the picture.
    const Fmt rgb = fmtOf("RGB32", 1, 2);
    ASSERT_TRUE(rgb.bottomUp);
    const unsigned char up[] = {1, 1, 1, 0, 2, 2, 2, 7};
    auto frame = toVideoFrame(up, sizeof up, rgb);
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->format, PixFmt::Bgra);
    EXPECT_EQ(frame->planes[0][0], 2);
    EXPECT_EQ(frame->planes[0][3], 255);
    EXPECT_EQ(frame->planes[0][7], 255);
    const Fmt argb = fmtOf("ARGB32", 1, -2);
    auto kept = toVideoFrame(up, sizeof up, argb);
    EXPECT_EQ(kept->planes[0][0], 1);
    EXPECT_EQ(kept->planes[0][7], 7);
}

TEST(PictureConversion, V210RowsEndInsideTheLastBlock)
{
    const Fmt fmt = fmtOf("v210", 1280, 1);
    ASSERT_EQ(fmt.stride, 3456);
    // 214 blocks of six pixels; the last holds pixels 1278 and 1279.
    std::vector<unsigned char> row(std::size_t(fmt.stride), 0);
    auto put = [&](int block, int wordIndex, std::uint32_t a, std::uint32_t b, std::uint32_t c) {
        const std::uint32_t w = a | b << 10 | c << 20;
        for (int i = 0; i < 4; ++i)
            row[std::size_t(block * 16 + wordIndex * 4 + i)] = std::uint8_t(w >> (8 * i));
    };
    put(0, 0, 64, 940, 960);   // Cb0 Y0 Cr0
    put(213, 0, 111, 222, 333);
    put(213, 1, 444, 555, 666);  // Y1 Cb1 Y2: Cb1 and Y2 lie past the row
    auto frame = unpackV210(row.data(), fmt);
    ASSERT_EQ(frame->format, PixFmt::YuvPlanar);
    EXPECT_EQ(frame->bitDepth, 10);
    EXPECT_EQ(frame->chromaShiftY, 0);
    auto y = reinterpret_cast<const std::uint16_t*>(frame->planes[0]);
    auto u = reinterpret_cast<const std::uint16_t*>(frame->planes[1]);
    auto v = reinterpret_cast<const std::uint16_t*>(frame->planes[2]);
    EXPECT_EQ(y[0], 940);
    EXPECT_EQ(u[0], 64);
    EXPECT_EQ(v[0], 960);
    EXPECT_EQ(y[1278], 222);
    EXPECT_EQ(y[1279], 444);
    EXPECT_EQ(u[639], 111);
    EXPECT_EQ(v[639], 333);
}

TEST(DsSink, FollowsAnInBandFormatChange)
{
    DsSink sink;
    MediaTypeDesc small;
    small.subtype = "YUY2";
    small.biWidth = 640;
    small.biHeight = 480;
    ASSERT_TRUE(sink.connect(small));
    std::vector<std::pair<PixFmt, int>> seen;
    sink.onSample = [&](const unsigned char* data, std::uint64_t size, const Fmt& fmt, std::int64_t) {
        if (auto frame = toVideoFrame(data, size, fmt))
            seen.push_back({PixFmt(frame->format), frame->width});
    };
    std::vector<unsigned char> bytes(1280 * 720 * 3 / 2);
    sink.receive(nullptr, bytes.data(), 640 * 480 * 2, 0, 0);  // stopped: dropped
    sink.setRunning(true);
    sink.receive(nullptr, bytes.data(), 640 * 480 * 2, 0, 0);
    MediaTypeDesc big = small;
    big.subtype = "NV12";
    big.biWidth = 1280;
    big.biHeight = 720;
    sink.receive(&big, bytes.data(), 0, bytes.size(), 0);  // length 0: the whole buffer
    sink.receive(nullptr, bytes.data(), bytes.size(), 0, 0);
    MediaTypeDesc unreadable = big;
    unreadable.subtype = "MJPG";
    sink.receive(&unreadable, bytes.data(), 640 * 480 * 2, 0, 0);  // keeps NV12; too short: no picture
    sink.setFlushing(true);
    sink.receive(nullptr, bytes.data(), bytes.size(), 0, 0);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0], std::make_pair(PixFmt::Yuy2, 640));
    EXPECT_EQ(seen[1], std::make_pair(PixFmt::Nv12, 1280));
    EXPECT_EQ(seen[2], std::make_pair(PixFmt::Nv12, 1280));
}

TEST(RigPictures, SolidColoursReadBackThroughTheConversion)
{
    for (const char* subtype : {"UYVY", "HDYC", "YUY2", "NV12", "I420", "YV12", "v210", "RGB32"}) {
        RigFormat rig{subtype, 64, 720, 30, 0, 0, false};
        const auto bytes = rig::solidPicture(rig, 0xFFFF0000);
        auto frame = toVideoFrame(bytes.data(), bytes.size(), fmtOf(subtype, 64, subtype[0] == 'R' ? -720 : 720));
        ASSERT_TRUE(frame) << subtype;
        const QRgb pixel = frame->toImage({}).pixel(10, 10);
        EXPECT_NEAR(qRed(pixel), 255, 4) << subtype;
        EXPECT_NEAR(qGreen(pixel), 0, 4) << subtype;
        EXPECT_NEAR(qBlue(pixel), 0, 4) << subtype;
    }
}

}  // namespace
}  // namespace kvn
