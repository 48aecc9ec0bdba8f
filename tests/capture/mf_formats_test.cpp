/*
 * Tests the Media Foundation helpers that need no device: path keys, subtype names, type choice,
 * rate fractions and copying a locked sample. Types are scored first and the best index is chosen
 * from those scores; the copying test builds small buffers by hand to pin down row order and
 * length checks.
 */
#include "sources/capture/mf_formats.h"

#include <gtest/gtest.h>

#include <vector>

namespace kvn {
namespace {

TEST(MfFormats, DevicePathKeys)
{
    // The key is lower case and drops the interface class, so links to one device under different
    // classes compare equal. A class cut off before its closing brace is dropped to the end.
    EXPECT_EQ(devicePathKey("\\\\?\\USB#VID_1#{65E8773D-8F56-11D0-A3B9-00A0C9223196}\\GLOBAL"), "\\\\?\\usb#vid_1\\global");
    EXPECT_EQ(devicePathKey("\\\\?\\usb#vid_1#{6994ad05-93ef"), "\\\\?\\usb#vid_1");
    EXPECT_EQ(devicePathKey("Plain Name"), "plain name");
    EXPECT_EQ(devicePathKey("#"), "#");
}

TEST(MfFormats, SubtypeTable)
{
    const struct {
        const char* subtype;
        const char* name;
        bool readable;
        // A requested name that must accept this subtype; empty means there is none to check.
        const char* matches;
    } rows[] = {
        {"NV12", "NV12", true, "NV12"}, {"YUY2", "YUY2", true, "YUY2"}, {"UYVY", "UYVY", true, "HDYC"},
        {"IYUV", "I420", true, "YV12"}, {"RGB32", "RGB32", true, "ARGB32"}, {"ARGB32", "ARGB32", true, "RGB32"},
        {"MJPG", "MJPG", false, "MJPG"}, {"H264", "H264", false, ""}, {"XYZ", "other", false, ""},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(mfSubtypeName(row.subtype), row.name);
        EXPECT_EQ(mfSubtypeReadable(row.subtype), row.readable) << row.subtype;
        if (*row.matches) {
            EXPECT_TRUE(mfSubtypeMatches(row.matches, row.subtype)) << row.subtype;
        }
        // "Default" is no format name, so it must not earn any subtype the bonus for a match.
        EXPECT_FALSE(mfSubtypeMatches("Default", row.subtype));
    }
    EXPECT_EQ(mfPixFmt("ARGB32"), PixFmt::Bgra);
}

TEST(MfFormats, TypeChoiceAndRates)
{
    const std::vector<MfType> types = {{"MJPG", 1920, 1080, 30}, {"YUY2", 1920, 1080, 5}, {"NV12", 1280, 720, 30}};
    EXPECT_DOUBLE_EQ(mfTypeScore(types[0], 1920, 1080, 30, "Default"), -3);
    EXPECT_DOUBLE_EQ(mfTypeScore(types[1], 1920, 1080, 30, "Default"), -255);
    // MJPG wins with -3 although it needs decoding: YUY2 at 5 fps loses 10 × 25 + 5 = 255, and
    // NV12 has the wrong size.
    EXPECT_EQ(chooseMfType(types, 1920, 1080, 30, "Default"), 0);
    EXPECT_EQ(chooseMfType({}, 0, 0, 0, ""), -1);

    const MfType uhd{"NV12", 3840, 2160, 30};
    EXPECT_DOUBLE_EQ(mfTypeScore(uhd, 0, 0, 0, ""), -1000000 + 0.3);
    EXPECT_EQ(chooseMfType({uhd, {"NV12", 640, 480, 15}}, 0, 0, 0, ""), 1);
    // The penalty only ranks: a very large type is still chosen when nothing else is offered.
    EXPECT_EQ(chooseMfType({uhd}, 0, 0, 0, ""), 0);
    // Equal scores: the first wins.
    EXPECT_EQ(chooseMfType({{"NV12", 1280, 720, 30}, {"NV12", 1280, 720, 30}}, 1280, 720, 30, ""), 0);

    const MfType ranged{"NV12", 1280, 720, 30, 5, 30};
    EXPECT_DOUBLE_EQ(mfTypeScore(ranged, 1280, 720, 25, ""), -1);
    // A rate is forced only if it lies within the range and really differs from the type's own 30:
    // 25 does, 29.97 is too close, 60 is out of range and 0 asks for nothing.
    EXPECT_TRUE(mfRateForced(ranged, 25));
    EXPECT_TRUE(mfRateForced(ranged, 23.976));
    EXPECT_FALSE(mfRateForced(ranged, 29.97));
    EXPECT_FALSE(mfRateForced(ranged, 60));
    EXPECT_FALSE(mfRateForced(ranged, 0));
    const Ratio r25 = mfFrameRate(25), film = mfFrameRate(23.976), ntsc = mfFrameRate(29.97);
    EXPECT_EQ(r25.num, 25);
    EXPECT_EQ(r25.den, 1);
    // NTSC-style rates become exact fractions: 24000 / 1001 is about 23.976.
    EXPECT_EQ(film.num, 24000);
    EXPECT_EQ(film.den, 1001);
    EXPECT_EQ(ntsc.num, 30000);
}

TEST(MfFormats, SampleRowsStayInsideTheBuffer)
{
    // 4x2 NV12 with a pitch of 8: luma rows, then one chroma row.
    std::vector<std::uint8_t> nv12(8 * 3, 0);
    for (int i = 0; i < 4; ++i)
        nv12[std::size_t(i)] = std::uint8_t(10 + i);
    // Byte 16 is 2 luma rows × pitch 8, the first chroma byte.
    nv12[16] = 77;
    MfLockedBuffer buffer{nv12.data(), nv12.size(), nv12.data(), 8};
    auto frame = copyMfSample(buffer, PixFmt::Nv12, 4, 2);
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->planes[0][3], 13);
    EXPECT_EQ(frame->planes[1][0], 77);
    EXPECT_EQ(frame->colourSpace, 601);

    // A sample shorter than its rows need (the device changed its format):
    // dropped, never read past its end.
    buffer.length = 8 * 2 + 4;  // exactly what the rows read
    EXPECT_TRUE(copyMfSample(buffer, PixFmt::Nv12, 4, 2));
    buffer.length -= 1;
    EXPECT_FALSE(copyMfSample(buffer, PixFmt::Nv12, 4, 2));
    // Holds 100 of the 720 rows that are asked for.
    std::vector<std::uint8_t> small(1280 * 2 * 100);
    EXPECT_FALSE(copyMfSample({small.data(), small.size(), small.data(), 2560}, PixFmt::Yuy2, 1280, 720));

    // A bottom-up RGB32 buffer without a 2-D view becomes a top-down picture.
    std::vector<std::uint8_t> rgb = {1, 1, 1, 9, 2, 2, 2, 9};  // memory: bottom row first
    // The third member points at the top row, which is last in memory, and the pitch of -4 steps
    // back from there.
    auto upright = copyMfSample({rgb.data(), rgb.size(), rgb.data() + 4, -4}, PixFmt::Bgra, 1, 2);
    ASSERT_TRUE(upright);
    EXPECT_EQ(upright->planes[0][0], 2);
    EXPECT_EQ(upright->planes[0][3], 9);  // alpha passed on as delivered
    EXPECT_EQ(upright->planes[0][4], 1);
}

}  // namespace
}  // namespace kvn
