/*
 * Draws message cards and checks them by single pixels and by counts of pixels off the background,
 * so no exact letter shapes are needed. The last check compares a source's picture with the card
 * messageCard() draws from the same texts.
 */
#include "source_test_support.h"
#include "sources/message_source.h"

#include <QColor>
#include <gtest/gtest.h>

namespace kvn {

using test::makeInput;
using test::pictureOf;

namespace {

// Pixels of the rectangle that differ from `background`.
int inkIn(const QImage& image, const QRect& rect, QRgb background)
{
    // QRect's bottom() and right() are inclusive: a top of 180 and a height of 80 cover rows 180
    // to 259.
    int count = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            count += image.pixel(x, y) != background;
    return count;
}

}  // namespace

TEST(MessageSource, DrawsTheTitleAboveARedBoxWithTheMessage)
{
    MessageSource source(makeInput("Video"), "Video", "No file selected");
    const QImage card = pictureOf(source);
    ASSERT_EQ(card.size(), QSize(1280, 720));
    const QRgb background = QColor("#111418").rgb();
    const QRgb red = QColor("#8B0000").rgb();
    EXPECT_EQ(card.pixel(5, 5), background);
    EXPECT_EQ(card.pixel(129, 303), red);
    EXPECT_EQ(card.pixel(1150, 416), red);
    // Two pixels left of the red one at 129, so the box's left edge must fall between them.
    EXPECT_EQ(card.pixel(127, 303), background);
    EXPECT_GT(inkIn(card, QRect(0, 180, 1280, 80), background), 100);  // the title
    EXPECT_EQ(inkIn(card, QRect(0, 270, 1280, 30), background), 0);

    // The message is white on the red box.
    int white = 0;
    for (int x = 140; x < 1140; ++x)
        white += card.pixel(x, 360) == qRgb(255, 255, 255);
    EXPECT_GT(white, 10);
    EXPECT_EQ(source.feed->serial.load(), 1);
}

TEST(MessageSource, AnEmptyTitleDrawsOnlyTheBoxAndMessage)
{
    MessageSource source(makeInput("Stream"), "", "No stream URL configured");
    const QImage card = pictureOf(source);
    // Rows 0 to 299 hold both the title's band and the gap below it.
    EXPECT_EQ(inkIn(card, QRect(0, 0, 1280, 300), QColor("#111418").rgb()), 0);
    EXPECT_EQ(card, messageCard("", "No stream URL configured"));
}

}  // namespace kvn
