// The pure parts of capture: which channels the card is asked for, the
// bytes a row needs, the v210 conversion, the audio conversion and the key
// frames' alpha.
#include "devices/decklink/capture_audio.h"
#include "devices/decklink/capture_pictures.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstring>
#include <vector>

namespace kvn::decklink {
namespace {

TEST(CaptureFormats, AudioPlans)
{
    // `card` is how many channels the card offers, `channels` how many are asked for, and `pair`
    // the stereo pair to take, counted from 0, with -1 for all of them. "Embedded 5/6" is pair 2;
    // it needs six channels, so eight are asked for. Pair 15/16 on a card of eight is cut from 7
    // to 3.
    const struct {
        const char* params;
        int card;
        int channels;
        int pair;
    } cases[] = {
        {R"({"audioInput": "Embedded 5/6"})", 16, 8, 2},
        {R"({"audioInput": "All Channels"})", 16, 16, -1},
        {R"({"audioInput": "All Channels"})", 12, 8, -1},
        {R"({"audioInput": "All Channels"})", 2, 2, -1},
        {R"({"audioInput": "Default"})", 16, 2, 0},
        {R"({"audioInput": "Embedded 1/2"})", 16, 2, 0},
        {R"({"audioInput": "Embedded 15/16"})", 8, 8, 3},   // more than the card: its last pair
        {R"({"audioInput": "Embedded 31/32"})", 64, 32, 15},
        {R"({"audioInput": "Embedded x/y"})", 16, 2, 0},
        {R"({"audioInput": 7})", 16, 2, 0},
        {R"({"audioChannels": 4})", 16, 4, 0},               // older settings, as they stand
        {R"({"audioChannels": 32})", 8, 8, 0},
        {R"({"audioChannels": 1, "audioPair": 3})", 16, 2, 0},
        {R"({"audioChannels": 8, "audioPair": 2})", 16, 8, 2},
        {R"({})", 16, 2, 0},
        {R"([1, 2])", 16, 2, 0},
    };
    for (const auto& c : cases) {
        // The settings need not be an object: the array in the last row falls back to the first
        // pair, like unreadable text or a number as audioInput.
        const AudioPlan plan = audioPlan(nlohmann::json::parse(c.params), c.card);
        EXPECT_EQ(plan.channels, c.channels) << c.params << " on " << c.card;
        EXPECT_EQ(plan.pair, c.pair) << c.params << " on " << c.card;
    }
}

TEST(CaptureFormats, AudioConversion)
{
    // Two frames of four channels, or one of eight. Pair 1 picks indexes 2, 3 and 6, 7. Division
    // is by 2^31, and 2147483647 becomes exactly 1.0f because a float cannot hold all its digits.
    const std::int32_t samples[] = {0, 1 << 30, -(1 << 30), 2147483647, std::int32_t(0x80000000u), 5, 6, 7};
    std::vector<float> out;
    convertAudio(samples, 2, AudioPlan{4, 1}, out);  // the second pair of four channels
    EXPECT_EQ(out, (std::vector<float>{-0.5f, 1.0f, 6.0f / 2147483648.0f, 7.0f / 2147483648.0f}));
    convertAudio(samples, 1, AudioPlan{8, -1}, out);
    // Eight values, not twelve: the output is replaced, not appended to.
    ASSERT_EQ(out.size(), 8u);
    EXPECT_FLOAT_EQ(out[1], 0.5f);
    EXPECT_FLOAT_EQ(out[4], -1.0f);
}

TEST(CaptureFormats, RowBytes)
{
    EXPECT_EQ(minimumRowBytes(PixelFormat::Yuv8Bit, 1280), 2560);
    // UYVY stores pixels in pairs, so a width of 5 counts as 6, and 6 * 2 = 12.
    EXPECT_EQ(minimumRowBytes(PixelFormat::Yuv8Bit, 5), 12);
    EXPECT_EQ(minimumRowBytes(PixelFormat::Bgra8Bit, 1280), 5120);
    EXPECT_EQ(minimumRowBytes(PixelFormat::Yuv10Bit, 1280), 3416);  // 854 words of three components
    EXPECT_EQ(minimumRowBytes(PixelFormat::Yuv10Bit, 6), 16);
    // A format whose layout is not known gives 0.
    EXPECT_EQ(minimumRowBytes(PixelFormat(fourcc("r210")), 1280), 0);
    EXPECT_EQ(colourSpaceForHeight(576), 601);
    EXPECT_EQ(colourSpaceForHeight(720), 709);
}

// A v210 row of components 4 * i + 3 (10 bits) gives the bytes i in order.
TEST(CaptureFormats, V210TopEightBits)
{
    // The widths end differently: 6 and 12 fill their last word, 7 leaves two components in it and
    // 1280 leaves one.
    for (const int width : {6, 12, 7, 1280}) {
        const int components = width * 2;
        std::vector<std::uint8_t> row((components + 2) / 3 * 4, 0);
        for (int i = 0; i < components; ++i) {
            // The two low bits are set so that rounding instead of cutting would show: i = 5 gives
            // 23, which must become 5, not 6.
            const std::uint32_t value = std::uint32_t(((i & 0xFF) << 2) | 3);
            std::uint32_t word;
            std::memcpy(&word, &row[std::size_t(i / 3) * 4], 4);
            word |= value << (10 * (i % 3));
            std::memcpy(&row[std::size_t(i / 3) * 4], &word, 4);
        }
        std::vector<std::uint8_t> out(std::size_t(components) + 8, 0xEE);
        v210RowToUyvy(row.data(), out.data(), width);
        for (int i = 0; i < components; ++i)
            ASSERT_EQ(out[std::size_t(i)], std::uint8_t(i & 0xFF)) << "width " << width << " byte " << i;
        EXPECT_EQ(out[std::size_t(components)], 0xEE) << "nothing written past the row";
    }
}

TEST(CaptureFormats, KeyRowsBecomeAlpha)
{
    // Every luma value, in rows long enough for the vector steps and a tail.
    std::vector<std::uint8_t> uyvy(256 * 2 + 6), bgra(256 * 4);
    for (int y = 0; y < 256; ++y) {
        uyvy[std::size_t(y) * 2] = 128;
        uyvy[std::size_t(y) * 2 + 1] = std::uint8_t(y);
        bgra[std::size_t(y) * 4 + 1] = std::uint8_t(y);
        // Blue and red hold 7, so a key taken from any channel but green would differ.
        bgra[std::size_t(y) * 4] = bgra[std::size_t(y) * 4 + 2] = 7;
    }
    // Byte 513 is the luma of pixel 256, the first of the three in the tail.
    uyvy[513] = 235;
    uyvy[515] = 16;
    uyvy[517] = 126;
    std::vector<std::uint8_t> fromUyvy(259), fromBgra(256);
    uyvyKeyRow(uyvy.data(), fromUyvy.data(), 259);
    bgraKeyRow(bgra.data(), fromBgra.data(), 256);
    for (int y = 0; y < 256; ++y) {
        // Stretches video range to full range: 16 gives 128 >> 8 = 0, 126 gives 32908 >> 8 = 128,
        // and 235 gives 65390 >> 8 = 255. Luma outside 16 to 235 is clamped, whereas the BGRA key
        // passes unchanged.
        EXPECT_EQ(fromUyvy[std::size_t(y)], std::clamp((y * 298 - 4640) >> 8, 0, 255)) << "luma " << y;
        EXPECT_EQ(fromBgra[std::size_t(y)], y) << "a BGRA key's green";
    }
    EXPECT_EQ(fromUyvy[256], 255) << "video-range white";
    EXPECT_EQ(fromUyvy[257], 0) << "video-range black";
    EXPECT_EQ(fromUyvy[258], 128);
}

}  // namespace
}  // namespace kvn::decklink
