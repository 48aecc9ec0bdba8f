/*
 * Tests the pure logic behind DirectShow capture formats: reading a media type into a picture
 * layout, scoring formats against a request, and turning pin capabilities into labels. The helpers
 * build media type descriptions in memory, so no device is needed. format() runs its description
 * through parseMediaType(), so the scoring tests also depend on parsing.
 */
#include "sources/capture/ds_formats.h"

#include <gtest/gtest.h>

namespace kvn {
namespace {

MediaTypeDesc yuv(const std::string& subtype, int w, int h, double fps = 30)
{
    MediaTypeDesc mt;
    mt.subtype = subtype;
    mt.biWidth = w;
    mt.biHeight = h;
    // Frame time in units of 100 ns, rounded to nearest: 30 fps gives 333333 and 25 gives 400000.
    // A rate of zero or less is stored as 0.
    mt.avgTimePerFrame = fps > 0 ? std::int64_t(1e7 / fps + 0.5) : 0;
    return mt;
}

DsFormat format(const std::string& subtype, int w, int h, double fps, double minFps = 0, double maxFps = 0,
                bool interlaced = false)
{
    DsFormat f;
    f.mediaType = yuv(subtype, w, h, fps);
    EXPECT_TRUE(parseMediaType(f.mediaType, &f.fmt)) << subtype;
    // Set after parsing, because parseMediaType() writes this field too.
    f.fmt.interlaced = interlaced;
    f.fps = fps;
    // Without explicit limits both ends equal fps, which describes a format whose rate cannot be
    // changed.
    f.minFps = minFps > 0 ? minFps : fps;
    f.maxFps = maxFps > 0 ? maxFps : fps;
    return f;
}

TEST(DsFormats, PixelTypesNamesAndStrides)
{
    struct Row {
        const char* subtype;
        DsPixelType type;
        const char* name;
        // Bytes per row at an odd width, where rounding shows: UYVY rounds 1281 up to 1282 pixels
        // and takes 2 bytes each, 2564. v210 packs 48 pixels into 128 bytes, so 1281 needs 27
        // groups, 3456.
        int stride1281;
    };
    const Row rows[] = {
        {"UYVY", DsPixelType::UYVY, "UYVY", 2564}, {"HDYC", DsPixelType::HDYC, "HDYC", 2564},
        {"YUY2", DsPixelType::YUY2, "YUY2", 2564}, {"YUYV", DsPixelType::YUY2, "YUY2", 2564},
        {"NV12", DsPixelType::NV12, "NV12", 1282}, {"I420", DsPixelType::I420, "I420", 1282},
        {"IYUV", DsPixelType::I420, "I420", 1282}, {"YV12", DsPixelType::YV12, "YV12", 1282},
        {"v210", DsPixelType::V210, "v210", 3456}, {"RGB32", DsPixelType::RGB32, "RGB32", 5124},
        {"ARGB32", DsPixelType::ARGB32, "ARGB32", 5124}, {"MJPG", DsPixelType::None, "other", 0},
        {"V210", DsPixelType::None, "other", 0},  // compared whole, case-sensitive
    };
    for (const auto& row : rows) {
        EXPECT_EQ(pixelTypeOf(row.subtype), row.type) << row.subtype;
        EXPECT_EQ(pixelTypeName(row.type), row.name) << row.subtype;
        EXPECT_EQ(pixelTypeStride(row.type, 1281), row.stride1281) << row.subtype;
    }
    // 1280 pixels also need 27 groups of 48, hence the same stride as 1281.
    EXPECT_EQ(pixelTypeStride(DsPixelType::V210, 1280), 3456);
}

TEST(DsFormats, PixelFormatNamesCoverTheirFamilies)
{
    // A requested name covers close relatives with the same sampling, but UYVY and YUY2 stay apart
    // because their byte order differs.
    EXPECT_TRUE(pixelTypeMatches("UYVY", DsPixelType::HDYC));
    EXPECT_TRUE(pixelTypeMatches("HDYC", DsPixelType::UYVY));
    EXPECT_TRUE(pixelTypeMatches("YV12", DsPixelType::I420));
    EXPECT_TRUE(pixelTypeMatches("RGB32", DsPixelType::ARGB32));
    EXPECT_TRUE(pixelTypeMatches("v210", DsPixelType::V210));
    EXPECT_FALSE(pixelTypeMatches("V210", DsPixelType::V210));
    EXPECT_FALSE(pixelTypeMatches("yuy2", DsPixelType::YUY2));
    EXPECT_FALSE(pixelTypeMatches("YUY2", DsPixelType::UYVY));
    // An unknown name must not match the type that stands for "unknown".
    EXPECT_FALSE(pixelTypeMatches("XYZ", DsPixelType::None));
}

TEST(DsFormats, MediaTypeReadingRules)
{
    Fmt fmt;
    MediaTypeDesc v2 = yuv("UYVY", 1920, 1080);
    v2.block = MediaTypeDesc::Block::VideoInfo2;
    v2.blockSize = 112;
    v2.interlaceFlags = 3;  // one field per sample
    ASSERT_TRUE(parseMediaType(v2, &fmt));
    EXPECT_FALSE(fmt.interlaced);
    // Interlaced with both fields in one sample; the value 3 above also has this bit, yet counts
    // as progressive.
    v2.interlaceFlags = 1;
    ASSERT_TRUE(parseMediaType(v2, &fmt));
    EXPECT_TRUE(fmt.interlaced);
    v2.blockSize = 100;
    EXPECT_FALSE(parseMediaType(v2, &fmt));

    // For RGB a positive height means the bottom row comes first and a negative one top-down. YUV
    // is top-down whatever the sign, and the height is reported as positive.
    ASSERT_TRUE(parseMediaType(yuv("RGB32", 64, 48), &fmt));
    EXPECT_TRUE(fmt.bottomUp);
    ASSERT_TRUE(parseMediaType(yuv("RGB32", 64, -48), &fmt));
    EXPECT_FALSE(fmt.bottomUp);
    ASSERT_TRUE(parseMediaType(yuv("YUY2", 64, -48), &fmt));
    EXPECT_FALSE(fmt.bottomUp);
    EXPECT_EQ(fmt.height, 48);

    MediaTypeDesc cut = yuv("YUY2", 1920, 1080);
    // The source rectangle narrows the picture to 1440, but rows in memory remain 1920 pixels
    // apart, so the stride stays at 1920 × 2 = 3840. Deriving it from the cropped width would skew
    // the image.
    cut.sourceRight = 1440;
    ASSERT_TRUE(parseMediaType(cut, &fmt));
    EXPECT_EQ(fmt.width, 1440);
    EXPECT_EQ(fmt.stride, 3840);
    // Wider than the bitmap itself, so the rectangle is ignored and the full width is used.
    cut.sourceRight = 2000;
    ASSERT_TRUE(parseMediaType(cut, &fmt));
    EXPECT_EQ(fmt.width, 1920);

    MediaTypeDesc notVideo = yuv("YUY2", 64, 48);
    notVideo.video = false;
    EXPECT_FALSE(parseMediaType(notVideo, &fmt));
    EXPECT_FALSE(parseMediaType(yuv("MJPG", 64, 48), &fmt));
    EXPECT_FALSE(parseMediaType(yuv("YUY2", 0, 48), &fmt));
    EXPECT_FALSE(parseMediaType(yuv("YUY2", 64, 0), &fmt));
    MediaTypeDesc small = yuv("YUY2", 64, 48);
    small.blockSize = 87;
    EXPECT_FALSE(parseMediaType(small, &fmt));
}

TEST(DsFormats, ScoresAgainstARequest)
{
    EXPECT_DOUBLE_EQ(formatScore(format("YUY2", 1280, 720, 30), 1280, 720, 30, "Default"), 0);
    // A wrong size costs far more than any rate or pixel type term here, so size decides first.
    EXPECT_DOUBLE_EQ(formatScore(format("YUY2", 1920, 1080, 30), 1280, 720, 30, ""), -136000);
    // The format's own rate is 60, but 30 lies within its 5 to 60 range and can be set, so this
    // costs only 1.
    EXPECT_DOUBLE_EQ(formatScore(format("YUY2", 1280, 720, 60, 5, 60), 1280, 720, 30, ""), -1);
    EXPECT_DOUBLE_EQ(formatScore(format("NV12", 1280, 720, 30), 1280, 720, 30, "NV12"), 4);
    // Not settable: 10 × the distance + 5.
    EXPECT_DOUBLE_EQ(formatScore(format("YUY2", 1280, 720, 5), 1280, 720, 30, ""), -255);
    // An interlaced format at 25 frames carries 50 fields.
    EXPECT_DOUBLE_EQ(formatScore(format("UYVY", 1920, 1080, 25, 0, 0, true), 1920, 1080, 50, ""), 0);
    EXPECT_DOUBLE_EQ(formatScore(format("v210", 1280, 720, 30), 1280, 720, 30, ""), -2);
    EXPECT_DOUBLE_EQ(formatScore(format("RGB32", 1280, 720, 30), 1280, 720, 30, ""), -0.5);
    // With no request, larger and faster is better: 640 × 480 / 1000 = 307.2, plus 30 / 100 = 0.3.
    EXPECT_DOUBLE_EQ(formatScore(format("YUY2", 640, 480, 30), 0, 0, 0, ""), 307.2 + 0.3);

    const std::vector<DsFormat> requested = {format("YUY2", 1280, 720, 30), format("NV12", 1280, 720, 30),
                                             format("YUY2", 1920, 1080, 30)};
    // The scores are 0, 4 and -136000, so the named NV12 comes first and the wrong size last.
    EXPECT_EQ(rankFormats(requested, 1280, 720, 30, "NV12"), (std::vector<int>{1, 0, 2}));
    EXPECT_EQ(rankFormats(requested, 1280, 720, 30, "Default"), (std::vector<int>{0, 1, 2}));  // stable

    const std::vector<DsFormat> any = {format("YUY2", 640, 480, 30), format("YUY2", 3840, 2160, 30),
                                       format("YUY2", 1920, 1080, 30)};
    // 1920x1080 beats 640x480 on pixels, yet 3840x2160 comes last: without a request, very large
    // formats are pushed behind the others.
    EXPECT_EQ(rankFormats(any, 0, 0, 0, ""), (std::vector<int>{2, 0, 1}));
}

TEST(DsFormats, PinRatesAndLabels)
{
    // The shortest frame time gives the highest rate: 1e7 / 166667 is about 60, and 1e7 / 2000000
    // is 5.
    DsCapability cap{yuv("YUY2", 1280, 720, 30), 166667, 2000000};  // 5 to 60
    const auto formats = readPinFormats({cap, {yuv("MJPG", 1280, 720, 30), 0, 0}});
    ASSERT_EQ(formats.size(), 1u);
    EXPECT_NEAR(formats[0].fps, 30, 1e-3);
    EXPECT_NEAR(formats[0].minFps, 5, 1e-3);
    EXPECT_NEAR(formats[0].maxFps, 60, 1e-2);

    // Identical capabilities are labelled differently by device name: for the first name, 1080
    // lines at 25 frames are taken as interlaced and shown as 50 fields. The repeated entry
    // collapses into one label.
    const DsCapability hd{yuv("UYVY", 1920, 1080, 25), 0, 0};
    EXPECT_EQ(formatLabels(listPinFormats({hd, hd}, "Blackmagic DeckLink Mini")),
              std::vector<std::string>{"1920x1080i 50.00fps"});
    EXPECT_EQ(formatLabels(listPinFormats({hd}, "USB Webcam")), std::vector<std::string>{"1920x1080 25.00fps"});
    EXPECT_EQ(hresultHex(0x80070005), "80070005");
}

}  // namespace
}  // namespace kvn
