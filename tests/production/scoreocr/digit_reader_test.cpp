// The seven-segment reader on painted faces: characters, the digit-count
// rule, polarity, flat and degenerate pictures, slant, and the segment table.
#include "production/scoreocr/digit_reader.h"
#include "segment_painter.h"

#include <gtest/gtest.h>

namespace kvn::ocr {
namespace {

using test::Face;
using test::paintSegments;

TEST(DigitReader, ReadsPaintedFaces)
{
    // A digits value of 0 keeps the whole text, and any other count keeps that many digits from
    // the right. The colon is not counted: 3 on "12:34" gives "2:34", and 2 gives "34" with the
    // colon dropped. The leading space of " 7" adds nothing to the text.
    struct Case {
        std::string painted;
        int digits;
        std::string read;
    };
    const Case cases[] = {
        {"12:34", 0, "12:34"}, {"12:34", 2, "34"},      {"12:34", 3, "2:34"}, {"-5", 0, "-5"},
        {"8.5", 0, "8.5"},     {"0123456789", 0, "0123456789"},              {" 7", 0, "7"},
    };
    for (const Case& c : cases) {
        const DigitRead read = readDigits(paintSegments(c.painted), DigitParams{.digits = c.digits});
        EXPECT_EQ(read.text, c.read) << "'" << c.painted << "' digits " << c.digits;
        EXPECT_FALSE(read.empty) << c.painted;
        EXPECT_GT(read.confidence, 0.5) << c.painted;
        EXPECT_DOUBLE_EQ(read.scale, 96.0 / 112) << c.painted;
    }
}

TEST(DigitReader, ColonIsOneGlyphBetweenTheSecondAndThirdDigit)
{
    const DigitRead read = readDigits(paintSegments("12:34"), {});
    ASSERT_EQ(read.glyphs.size(), 5u);
    EXPECT_EQ(read.glyphs[2].ch, ':');
    // A colon fills a place in glyphs like a digit, but its height and all its segment levels stay
    // 0, so code walking the glyphs must not take every entry for a seven-segment figure.
    EXPECT_EQ(read.glyphs[2].height, 0);
    for (float s : read.glyphs[2].segments)
        EXPECT_EQ(s, 0.0f);
}

TEST(DigitReader, DarkFacesReadOnlyWhenInverted)
{
    const GreyImage lcd = test::inverted(paintSegments("12:34"));
    EXPECT_EQ(readDigits(lcd, {.dark = true}).text, "12:34");
    EXPECT_NE(readDigits(lcd, {.dark = false}).text, "12:34");
}

TEST(DigitReader, FlatAndDegeneratePicturesReadBlank)
{
    const DigitRead flat = readDigits(GreyImage(200, 80, 128), {});
    EXPECT_TRUE(flat.empty);
    // On a flat picture no split exists, so the threshold goes to 255, which no 8-bit pixel can
    // exceed. The mask is still made at its usual height of 96.
    EXPECT_EQ(flat.threshold, 255);
    EXPECT_EQ(flat.mask.height, 96);
    const DigitRead fixed = readDigits(GreyImage(200, 80, 128), {.threshold = 100});
    EXPECT_EQ(fixed.threshold, 100);  // thresholded and read as usual

    const DigitRead none = readDigits(GreyImage(0, 0), {});
    EXPECT_TRUE(none.empty);
    EXPECT_EQ(none.scale, 1.0);
    EXPECT_EQ(none.mask.width, 0);
    // Brought to 96 rows, a 4000x1 picture would become 384000 columns wide, so the width has to
    // be bounded. The single bright pixel keeps the two long pictures from counting as flat.
    for (const auto& [w, h] : {std::pair{1, 1}, std::pair{1, 4000}, std::pair{4000, 1}}) {
        GreyImage line(w, h, 0);
        line.pixels[0] = 255;
        const DigitRead read = readDigits(line, {});
        EXPECT_LE(read.mask.width, 4000 + 2 * 43) << w << "x" << h;
    }
    EXPECT_EQ(readDigits(GreyImage(1, 1, 200), {}).threshold, 255);
    EXPECT_EQ(estimateSkew(GreyImage(0, 5), {}), 0);
}

TEST(DigitReader, SlantIsFoundAndStraightened)
{
    const GreyImage slanted = paintSegments("4078", Face{.slant = 10});
    const double found = estimateSkew(slanted, {});
    EXPECT_NEAR(found, 10, 1.0);
    // The estimate comes in quarter steps: 9.75 or 10.25 would pass, 10.1 would not. Quarters are
    // exact in binary, so the plain comparison holds.
    EXPECT_EQ(found * 4, std::round(found * 4));
    EXPECT_EQ(readDigits(slanted, {.skew = found}).text, "4078");
}

TEST(DigitReader, JoinGapsCloseSegmentBreaks)
{
    // Every segment broken by a one-pixel-wide dark line every 6 pixels, as
    // LED dots are.
    GreyImage dotted = paintSegments("58");
    for (int y = 0; y < dotted.height; ++y)
        for (int x = 0; x < dotted.width; x += 6)
            dotted.at(x, y) = 20;
    for (int y = 0; y < dotted.height; y += 6)
        for (int x = 0; x < dotted.width; ++x)
            dotted.at(x, y) = 20;
    EXPECT_EQ(readDigits(dotted, {}).text, "58");
    EXPECT_EQ(readDigits(dotted, {.joinGaps = 20}).text, readDigits(dotted, {.joinGaps = 12}).text);
}

TEST(DigitReader, SegmentTableMarginsGiveTheConfidence)
{
    // Only element 1 separates 8 from 6. At 0.7 it leans to 8 with confidence 0.5; at 0.5 both are
    // equally near, the margin is 0 and 6 is given.
    std::array<float, 7> eight = {1, 0.7f, 1, 1, 1, 1, 1};
    SegmentMatch match = matchSegments(eight);
    EXPECT_EQ(match.ch, '8');
    EXPECT_NEAR(match.confidence, 0.5, 1e-6);
    eight[1] = 0.5f;
    match = matchSegments(eight);
    EXPECT_EQ(match.ch, '6');
    EXPECT_NEAR(match.confidence, 0.0, 1e-6);
    EXPECT_EQ(matchSegments({0, 0, 0, 0, 0, 0, 1}).ch, '-');
    // Two drawn forms of a figure are accepted: a 6 without its top bar, and below it a 7 with
    // element 5 lit as well.
    EXPECT_EQ(matchSegments({0, 0, 1, 1, 1, 1, 1}).ch, '6');
    EXPECT_EQ(matchSegments({1, 1, 1, 0, 0, 1, 0}).ch, '7');
}

TEST(DigitReader, OtsuSplitsTwoLevelsAndFallsBackToTheMiddle)
{
    GreyImage two(10, 1, 40);
    for (int x = 5; x < 10; ++x)
        two.at(x, 0) = 200;
    // The threshold is the upper edge of the dark class, so 40 itself is dark and only greater
    // values are lit. One level cannot be split, and the middle of the given range is used: (10 +
    // 20) / 2 = 15.
    EXPECT_EQ(otsuThreshold(two, 0, 255), 40);
    EXPECT_EQ(otsuThreshold(GreyImage(3, 3, 0), 10, 20), 15);
}

}  // namespace
}  // namespace kvn::ocr
