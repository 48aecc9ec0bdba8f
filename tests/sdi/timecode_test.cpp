// Timecode text, frame counts and clock time, with the drop-frame rules.
#include "devices/sdi/timecode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace kvn::sdi;

namespace {

// Checks the timecode functions against tables of text, frame counts and milliseconds, and one
// hour of drop-frame counting exhaustively. Text is parsed and printed again, and frame counts are
// turned into a timecode and back at the same rate. Times in milliseconds also go through the
// choice of counting rate and drop-frame mode, which has a test of its own. Bad text and unusable
// rates must give a value marked invalid; counts outside a day must wrap.
TEST(SdiTimecode, ParsesTextOrGivesTheInvalidZeroValue)
{
    struct Case {
        const char* text;
        bool valid;
        const char* shown;  // timecodeText of the result
    };
    // Parsing knows no frame rate, so the frame field is limited only by a fixed bound: 119 passes
    // and 120 doesn't. Rejected text must print as zeros with ':', so no field or drop-frame flag
    // survives from the part already read.
    const Case cases[] = {
        {"23:59:59;29", true, "23:59:59;29"},
        {"  10:00:00:00 take 2", true, "10:00:00:00"},  // blanks before, anything after
        {"00:00:00.05", true, "00:00:00;05"},           // any separator but ':' is drop-frame
        {"00:00:00,05", true, "00:00:00;05"},
        {"1:2:3:4", true, "01:02:03:04"},
        {"00:00:00:119", true, "00:00:00:119"},
        {"24:00:00:00", false, "00:00:00:00"},
        {"00:60:00:00", false, "00:00:00:00"},
        {"00:00:60:00", false, "00:00:00:00"},
        {"00:00:00:120", false, "00:00:00:00"},
        {"1:2:3", false, "00:00:00:00"},
        {"-1:00:00:00", false, "00:00:00:00"},
        {"00:00:00/00", false, "00:00:00:00"},
        {"00;00:00:00", false, "00:00:00:00"},  // the first two separators must be ':'
        {"99999999999999:00:00:00", false, "00:00:00:00"},
        {"", false, "00:00:00:00"},
    };
    for (const Case& c : cases) {
        const Timecode tc = parseTimecode(c.text);
        EXPECT_EQ(tc.valid, c.valid) << c.text;
        EXPECT_EQ(timecodeText(tc), c.shown) << c.text;
        EXPECT_FALSE(tc.fieldMark || tc.colorFrame) << c.text;
    }
}

TEST(SdiTimecode, FrameCountsBothWays)
{
    struct Case {
        std::int64_t frames;
        int rate;
        bool drop;
        const char* text;
        std::int64_t back;  // timecodeToFrames of the result
    };
    // Drop-frame counting skips numbers, not frames: after 00:00:59;29 (count 1799) comes
    // 00:01:00;02. Nine of ten minutes skip two, so ten minutes hold 10 * 1800 - 9 * 2 = 17982
    // frames; at 60 four are skipped. Count -1 wraps to the last frame of the day, 86400 * 25 - 1
    // = 2159999, which is why the count read back has its own column.
    const Case cases[] = {
        {1800, 30, true, "00:01:00;02", 1800},
        {1799, 30, true, "00:00:59;29", 1799},
        {17982, 30, true, "00:10:00;00", 17982},
        {107892, 30, true, "01:00:00;00", 107892},
        {3600, 60, true, "00:01:00;04", 3600},
        {-1, 25, false, "23:59:59:24", 2159999},
        {90000, 25, false, "01:00:00:00", 90000},
        {1800, 25, true, "00:01:12:00", 1800},  // no drop-frame counting at 25
        {86400LL * 24, 24, false, "00:00:00:00", 0},  // one day wraps
        {144LL * 17982 + 1800, 30, true, "00:01:00;02", 1800},
    };
    for (const Case& c : cases) {
        const Timecode tc = framesToTimecode(c.frames, c.rate, c.drop);
        EXPECT_TRUE(tc.valid) << c.frames;
        EXPECT_EQ(timecodeText(tc), c.text) << c.frames << " at " << c.rate;
        // Only the rate is passed; whether numbers were dropped must come from the timecode
        // itself.
        EXPECT_EQ(tc.timecodeToFrames(c.rate), c.back) << c.text;
    }
}

TEST(SdiTimecode, DropFrameNumbersNeverAppear)
{
    // Every count of an hour at 29.97 maps to a timecode that counts back to
    // it, and no minute but every tenth starts at frame 0 or 1.
    for (std::int64_t n = 0; n < 107892; ++n) {
        const Timecode tc = framesToTimecode(n, 30, true);
        // Since each count comes back unchanged, no two counts share a timecode. ASSERT stops at
        // the first mismatch instead of printing up to 107892 of them.
        ASSERT_EQ(tc.timecodeToFrames(30), n) << timecodeText(tc);
        // Minutes 0, 10, 20 and so on do start at frame 0, as count 17982 does with 00:10:00;00,
        // so they are left out.
        if (tc.seconds == 0 && tc.minutes % 10 != 0) {
            ASSERT_GE(tc.frames, 2) << timecodeText(tc);
        }
    }
}

TEST(SdiTimecode, FromMilliseconds)
{
    struct Case {
        double ms;
        double fps;
        const char* text;
    };
    // At 59.94 a second holds 59 whole frames, and the sixtieth is complete only after 1001 ms. At
    // 29.97 an hour falls right on frame 107892, where a product slightly too small would show the
    // frame before. 1e300 ms gives a count too large for std::int64_t, so it must be reduced
    // before any conversion.
    const Case cases[] = {
        {3600000, 30000.0 / 1001, "01:00:00;00"},
        {3600000, 29.97, "01:00:00;00"},
        {1000, 25, "00:00:01:00"},
        {1000, 24000.0 / 1001, "00:00:01:00"},  // counted at 24, not drop-frame
        {1000, 59.94, "00:00:00;59"},  // 59.94 frames have passed
        {1001, 60000.0 / 1001, "00:00:01;00"},
        {86400000 + 40, 25, "00:00:00:01"},
        {1e300, 25, nullptr},  // far beyond a day: still a timecode of the day
    };
    for (const Case& c : cases) {
        const Timecode tc = timecodeFromMs(c.ms, c.fps);
        EXPECT_TRUE(tc.valid) << c.ms;
        // The 1e300 row has no expected text; only validity and the hour range are checked for it.
        if (c.text) {
            EXPECT_EQ(timecodeText(tc), c.text) << c.ms << " ms at " << c.fps;
        }
        EXPECT_LT(tc.hours, 24);
    }
}

TEST(SdiTimecode, RatesBelowOneGiveTheInvalidValue)
{
    // Comparisons with NaN are false, so a plain "below 1" test would let it through as a rate.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_FALSE(framesToTimecode(100, 0, false).valid);
    EXPECT_FALSE(framesToTimecode(100, -25, true).valid);
    EXPECT_FALSE(timecodeFromMs(1000, 0).valid);
    EXPECT_FALSE(timecodeFromMs(1000, 0.5).valid);
    EXPECT_FALSE(timecodeFromMs(1000, nan).valid);
    EXPECT_FALSE(timecodeFromMs(nan, 25).valid);
    EXPECT_FALSE(timecodeFromMs(INFINITY, 25).valid);
}

TEST(SdiTimecode, NominalAndDropFrameRates)
{
    // These values go to the nearest of 24, 25, 30, 48, 50 and 60, with the midpoints 24.5 and 49
    // going up and 120 ending at 60.
    const std::pair<double, int> nominal[] = {{23.976, 24}, {24.49, 24}, {24.5, 25}, {25, 25},   {29.97, 30},
                                              {35.9, 30},   {48, 48},    {49, 50},   {54.9, 50}, {59.94, 60},
                                              {120, 60}};
    for (const auto& [fps, rate] : nominal)
        EXPECT_EQ(nominalRate(fps), rate) << fps;
    // Rates close to 29.97 or 59.94 count as drop-frame, so rounded values work as well as exact
    // fractions. 23.976 doesn't, although it is a fractional rate too.
    EXPECT_TRUE(isDropFrameRate(30000.0 / 1001));
    EXPECT_TRUE(isDropFrameRate(29.975));
    EXPECT_FALSE(isDropFrameRate(29.985));
    EXPECT_TRUE(isDropFrameRate(59.955));
    EXPECT_FALSE(isDropFrameRate(30));
    EXPECT_FALSE(isDropFrameRate(23.976));
}

TEST(SdiTimecode, UserBitsText)
{
    // The highest byte comes first, and a zero byte keeps both digits.
    EXPECT_EQ(userBitsText(0x12345678), "12 34 56 78");
    EXPECT_EQ(userBitsText(0x00ABCDEF), "00 AB CD EF");
}

}  // namespace
