/*
 * Checks the pictures drawn by the colour, bars, black and virtual set code, pixel by pixel and
 * without a screen. Inputs are built as plain states, handed to a source, and the picture is read
 * back from that source's feed. The feed's serial tells how often a source has drawn, so redraws
 * are counted through it even where two pictures look alike. The bars are checked against
 * positions worked out again in the test, at one fixed size of 1920 x 1080.
 */
#include "source_test_support.h"
#include "sources/black_source.h"
#include "sources/colour_source.h"
#include "sources/virtual_set.h"

#include <QColor>
#include <cmath>
#include <gtest/gtest.h>

namespace kvn {

using test::makeInput;
using test::pictureOf;

namespace {

InputState colourInput(const std::string& type, std::optional<std::string> colour,
                       std::optional<std::string> mode = std::nullopt)
{
    // Colour and mode stay optional up to the source, so a test can tell a missing colour text
    // from a wrong one.
    InputState input = makeInput(type);
    input.source.colour = std::move(colour);
    input.source.colourMode = std::move(mode);
    return input;
}

// Builds a fresh source for each call, so no earlier picture can be mistaken for the new one. The
// size check holds for plain and transparent pictures, which are 64 x 36; colour bars are drawn at
// 1920 x 1080 and have to be read without this helper.
QRgb shownColour(const InputState& input)
{
    ColourSource source(input);
    source.apply(input);
    const QImage image = pictureOf(source);
    EXPECT_EQ(image.size(), QSize(64, 36));
    return image.pixel(10, 10);
}

}  // namespace

TEST(ColourSource, ReadsColourTextsLikeTheColourParser)
{
    // The short form doubles each digit, so #0F0 and #00FF00 must give the same pixel. A missing
    // or unreadable text falls back to opaque black, not to transparent.
    EXPECT_EQ(shownColour(colourInput("Colour", "#0F0")), shownColour(colourInput("Colour", "#00FF00")));
    EXPECT_EQ(shownColour(colourInput("Colour", "#00FF00")), qRgba(0, 255, 0, 255));
    EXPECT_EQ(shownColour(colourInput("Colour", "red")), qRgba(255, 0, 0, 255));
    EXPECT_EQ(shownColour(colourInput("Colour", "#80FF0000")), qRgba(128, 0, 0, 128));  // alpha first, premultiplied
    EXPECT_EQ(shownColour(colourInput("Colour", std::nullopt)), qRgba(0, 0, 0, 255));
    EXPECT_EQ(shownColour(colourInput("Colour", "not a colour")), qRgba(0, 0, 0, 255));
}

TEST(ColourSource, ModeFollowsTheTypeBeforeTheColourMode)
{
    const QRgb transparent = qRgba(0, 0, 0, 0);
    EXPECT_EQ(shownColour(colourInput("Colour", "#FF0000", "Transparent")), transparent);
    // A mode that is not known shows nothing, even with a valid colour. The Blank type stays
    // transparent although its mode asks for a colour, because the type is looked at first.
    EXPECT_EQ(shownColour(colourInput("Colour", "#FF0000", "Something")), transparent);
    EXPECT_EQ(shownColour(colourInput("Blank", "#FF0000", "Colour")), transparent);

    // Bars come from the type in the first input and from the mode in the second; the red colour
    // text must not show in either.
    for (const auto& input : {colourInput("ColourBars", "#FF0000", "Colour"),
                              colourInput("Colour", "#FF0000", "ColourBars")}) {
        ColourSource source(input);
        source.apply(input);
        EXPECT_EQ(pictureOf(source), colourBars(1920, 1080));
    }
}

TEST(ColourSource, DrawsAgainOnlyWhenModeOrColourTextChange)
{
    // Transparent mode hides the colour, so a redraw caused by the colour text alone shows in the
    // serial and not in the pixels.
    InputState input = colourInput("Colour", "#FF0000", "Transparent");
    ColourSource source(input);
    source.apply(input);
    source.apply(input);
    // Construction and two equal applies have published one picture between them.
    EXPECT_EQ(source.feed->serial.load(), 1);

    input.source.colour = "#00FF00";  // new key, still transparent
    source.apply(input);
    EXPECT_EQ(source.feed->serial.load(), 2);
    EXPECT_EQ(pictureOf(source).pixel(0, 0), qRgba(0, 0, 0, 0));

    input.source.colourMode = "Colour";
    source.apply(input);
    EXPECT_EQ(pictureOf(source).pixel(0, 0), qRgba(0, 255, 0, 255));
}

TEST(ColourBars, BandsAt1080p)
{
    const QImage bars = colourBars(1920, 1080);
    ASSERT_EQ(bars.size(), QSize(1920, 1080));

    // Band heights: 630, 90, 90, 270 (the first column changes colour there).
    const auto at = [&](int x, int y) { return QColor(bars.pixel(x, y)).name().toUpper(); };
    // Each pair of rows is the last of one band and the first of the next: 630, then 630 + 90 =
    // 720, then 720 + 90 = 810.
    EXPECT_EQ(at(0, 629), "#666666");
    EXPECT_EQ(at(0, 630), "#00FFFF");
    EXPECT_EQ(at(0, 719), "#00FFFF");
    EXPECT_EQ(at(0, 720), "#FFFF00");
    EXPECT_EQ(at(0, 809), "#FFFF00");
    EXPECT_EQ(at(0, 810), "#262626");
    EXPECT_EQ(at(0, 1079), "#262626");

    // Top bars: edges at the running sums of 1920 * weight / 0.90625, each
    // bar's first and last whole column in its colour.
    const char* colours[] = {"#666666", "#BFBFBF", "#BFBF00", "#00BFBF", "#00BF00",
                             "#BF00BF", "#BF0000", "#0000BF", "#666666"};
    // The weights add up to 0.90625 (2 * 0.125 + 7 * 0.09375), so dividing by that sum makes the
    // nine bars fill the width exactly.
    const double weights[] = {0.125, 0.09375, 0.09375, 0.09375, 0.09375, 0.09375, 0.09375, 0.09375, 0.125};
    double x = 0;
    for (int i = 0; i < 9; ++i) {
        const double width = 1920 * weights[i] / 0.90625;
        // Edges fall between columns, so the column an edge cuts through is left out. The first
        // edge is at 264.83: bar 0 is checked up to column 263 and bar 1 from column 265. The
        // limit of 1919 keeps the last bar inside the picture if the running sum ends slightly
        // above 1920.
        const int first = int(std::ceil(x));
        const int last = std::min(int(std::floor(x + width)) - 1, 1919);
        EXPECT_EQ(at(first, 300), colours[i]) << "bar " << i;
        EXPECT_EQ(at(last, 300), colours[i]) << "bar " << i;
        x += width;
    }
    EXPECT_NEAR(1920 * 0.125 / 0.90625, 264.83, 0.01);  // the outer bars
    EXPECT_NEAR(1920 * 0.09375 / 0.90625, 198.62, 0.01);

    // Second and third bands: g = 240, s = 198.62.
    EXPECT_EQ(at(239, 650), "#00FFFF");
    // The samples lie just past the edges: 240 ends the left column, 240 + 198.62 = 438.62 ends
    // the next field, and 1920 - 240 = 1680 starts the right column.
    EXPECT_EQ(at(241, 650), "#00205F");
    EXPECT_EQ(at(440, 650), "#BFBFBF");
    EXPECT_EQ(at(1681, 650), "#0000FF");
    EXPECT_EQ(at(241, 750), "#3B0068");
    EXPECT_EQ(at(1681, 750), "#FF0000");
    // Both columns lie inside the ramp and not on its ends, so the grey is held to a limit instead
    // of one exact value.
    EXPECT_LT(qGray(bars.pixel(450, 750)), 20);   // ramp starts black
    EXPECT_GT(qGray(bars.pixel(1670, 750)), 235); // and ends white

    // Bottom band: black, white, black, then the near-black steps.
    EXPECT_EQ(at(239, 900), "#262626");
    EXPECT_EQ(at(245, 900), "#000000");
    EXPECT_EQ(at(530, 900), "#FFFFFF");
    EXPECT_EQ(at(900, 900), "#000000");
    // Five columns past the edge keep the sample clear of rounding: 0.6 * 1920 = 1152, so column
    // 1157 is read.
    EXPECT_EQ(at(int(1920 * 0.6) + 5, 900), "#050505");
    EXPECT_EQ(at(int(1920 * 0.65) + 5, 900), "#0A0A0A");
    EXPECT_EQ(at(int(1920 * 0.7) + 5, 900), "#0F0F0F");
}

TEST(BlackSource, IsAThirtiethOfTheSizeAndAtLeastSixteenByNine)
{
    const struct {
        int w, h;
        QSize expected;
    } cases[] = {{1920, 1080, {64, 36}}, {320, 180, {16, 9}}, {0, 0, {16, 9}}, {3840, 2160, {128, 72}}};
    // 1920 / 30 = 64 and 1080 / 30 = 36, while 320 x 180 would give about 10 x 6 and is raised to
    // 16 x 9, as is a size of zero. There is no apply here: the constructor alone publishes the
    // one picture.
    for (const auto& c : cases) {
        BlackSource source(makeInput("VideoCall"), c.w, c.h);
        const QImage image = pictureOf(source);
        EXPECT_EQ(image.size(), c.expected);
        EXPECT_EQ(image.pixel(0, 0), qRgba(0, 0, 0, 255));
        EXPECT_EQ(source.feed->serial.load(), 1);
    }
}

}  // namespace kvn

namespace kvn {

TEST(DrawnPictures, ZeroAndNegativeSizesGiveATinyPictureInsteadOfFailing)
{
    const struct {
        QSize asked, made;
    } cases[] = {{{0, 0}, {1, 1}}, {{-5, 3}, {1, 3}}, {{2, 0}, {2, 1}}};
    // Each side is raised to 1 on its own, so -5 x 3 becomes 1 x 3 and the valid side is kept.
    // Both drawing functions must follow the same rule.
    for (const auto& c : cases) {
        EXPECT_EQ(colourBars(c.asked.width(), c.asked.height()).size(), c.made);
        EXPECT_EQ(drawVirtualSet("Space", 0, c.asked.width(), c.asked.height()).size(), c.made);
    }
}

}  // namespace kvn
