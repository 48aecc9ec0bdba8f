// The title windows' small kit: icons from their table, the swatch's
// painting and pick, the colour text, the list-row picker and the
// spelling highlighter that marks nothing here.
#include "title_test_tools.h"
#include "titles/tool_widgets.h"

#include <QListWidget>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTextBlock>
#include <QTextLayout>
#include <gtest/gtest.h>

namespace kvn::titles {
namespace {

// Asks the icon for the one size it holds, so the picture comes back unscaled, and converts it to
// a fixed format so that whole images compare with ==.
QImage iconImage(const QString& name, const QColor& colour, int size)
{
    const QIcon icon = toolIcon(name, colour, size);
    const QList<QSize> sizes = icon.availableSizes();
    EXPECT_EQ(sizes.size(), 1);
    return icon.pixmap(sizes.value(0)).toImage().convertToFormat(QImage::Format_ARGB32);
}

// Counts pixels with any alpha at all, so soft edges count too and 0 means a fully clear picture.
int opaquePixels(const QImage& image)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += qAlpha(image.pixel(x, y)) > 0;
    return n;
}

TEST(ToolIcon, EveryNameDrawsAtTwiceTheSizeAndOthersStayEmpty)
{
    const char* names[] = {"font", "smaller", "bigger", "palette", "clock", "database", "spell", "play", "next",
                           "prev", "pause",   "stop",   "plus",    "minus", "up",       "down",  "trash"};
    for (const char* name : names) {
        const QImage image = iconImage(name, Qt::white, 16);
        EXPECT_EQ(image.size(), QSize(32, 32)) << name;
        EXPECT_GT(opaquePixels(image), 0) << name;
    }
    // Names match by case, so "Play" is unknown. An unknown name still gives an icon with one
    // size, only clear, or the check in iconImage would fail.
    for (const char* name : {"Play", "", "circle"})
        EXPECT_EQ(opaquePixels(iconImage(name, Qt::white, 12)), 0) << name;
    EXPECT_EQ(toolIcon("stop", Qt::white, 12).availableSizes().value(0), QSize(24, 24));
}

TEST(ToolIcon, ShapesSitWhereTheirGeometrySays)
{
    // "stop" fills (0.2, 0.2, 0.6, 0.6) of a 16 box: 6.4 to 25.6 device pixels.
    const QImage stop = iconImage("stop", QColor("#E03A3A"), 16);
    // The centre pixel lies inside the square; columns 3 and 28 fall on either side of 6.4 to
    // 25.6.
    EXPECT_TRUE(test::near(stop.pixel(16, 16), QColor("#E03A3A"), 2));
    EXPECT_EQ(qAlpha(stop.pixel(3, 16)), 0);
    EXPECT_EQ(qAlpha(stop.pixel(28, 16)), 0);
    // "smaller" and "bigger" keep their own colours whatever the caller asks.
    const QImage bar = iconImage("smaller", Qt::blue, 16);
    EXPECT_TRUE(test::near(bar.pixel(16, 16), QColor("#E8811A"), 2));
    // Row 6 in the middle column tells the two apart: clear above the bar of "smaller", painted in
    // "bigger".
    EXPECT_EQ(qAlpha(bar.pixel(16, 6)), 0);
    EXPECT_TRUE(test::near(iconImage("bigger", Qt::blue, 16).pixel(16, 6), QColor("#3CC83C"), 2));
    // "play" points right, "prev" left.
    const QImage play = iconImage("play", Qt::white, 16), prev = iconImage("prev", Qt::white, 16);
    // Pixel (10, 16) is near the flat left side at mid height. The corner at (26, 8) is outside a
    // triangle that narrows to the right; "prev" is tested the other way round.
    EXPECT_GT(qAlpha(play.pixel(10, 16)), 200);
    EXPECT_EQ(qAlpha(play.pixel(26, 8)), 0);
    EXPECT_GT(qAlpha(prev.pixel(22, 16)), 200);
    EXPECT_EQ(qAlpha(prev.pixel(6, 8)), 0);
    EXPECT_EQ(iconImage("next", Qt::white, 16), play);
}

TEST(ColourText, OpaqueGivesSevenCharactersTranslucentNine)
{
    EXPECT_EQ(colourText(QColor(255, 0, 0)), "#FF0000");
    // Alpha goes last, unlike Qt's own #AARRGGBB names: 128 becomes 80 at the end. Values below 16
    // keep their leading zero, as 10 gives 0A and 5 gives 05.
    EXPECT_EQ(colourText(QColor(255, 0, 0, 128)), "#FF000080");
    EXPECT_EQ(colourText(QColor(10, 171, 205, 5)), "#0AABCD05");
    EXPECT_EQ(colourText(QColor(0x1f, 0x4f, 0xa8)), "#1F4FA8");
}

TEST(Swatch, PaintsCheckerboardUnderItsColourAndSetColorStaysQuiet)
{
    Swatch swatch(nullptr, 26, 20);
    EXPECT_EQ(swatch.size(), QSize(26, 20));
    EXPECT_EQ(swatch.focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(swatch.color(), QColor(Qt::white));
    int calls = 0;
    swatch.onChange = [&](const QColor&) { ++calls; };
    swatch.setColor(QColor(0, 0, 0, 0));
    QImage clear = swatch.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    // With alpha 0 just the background shows: a white square, a grey one beside it, and the frame
    // in column 0.
    EXPECT_TRUE(test::near(clear.pixel(2, 2), Qt::white, 1));
    EXPECT_TRUE(test::near(clear.pixel(8, 2), QColor("#CCCCCC"), 1));
    EXPECT_TRUE(test::near(clear.pixel(0, 10), QColor("#7A7A7A"), 1));
    swatch.setColor(QColor(0, 0, 255, 128));
    const QImage half = swatch.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    // Alpha 128 lets about half of the square through: white leaves 255 * 127 / 255 = 127 in red
    // and green, and grey 204 leaves about 102, with blue at 102 + 128, near 229.
    EXPECT_TRUE(test::near(half.pixel(2, 2), QColor(127, 127, 255), 3));
    EXPECT_TRUE(test::near(half.pixel(8, 2), QColor(102, 102, 229), 3));
    EXPECT_EQ(calls, 0);
}

TEST(SelectListEntry, MatchesTextOrDataWithoutSignals)
{
    QListWidget list;
    // An empty list must be accepted and leave nothing selected.
    selectListEntry(&list, "Arial");
    EXPECT_TRUE(list.selectedItems().isEmpty());
    list.addItem("Arial");
    auto* bold = new QListWidgetItem("Bold");
    bold->setData(Qt::UserRole, "700");
    list.addItem(bold);
    QSignalSpy spy(&list, &QListWidget::currentRowChanged);
    // "700" is found through the UserRole data of the row whose text is "Bold".
    selectListEntry(&list, "700");
    EXPECT_EQ(list.currentRow(), 1);
    // Case matters, and a value without a match clears the selection instead of keeping the old
    // row.
    selectListEntry(&list, "arial");
    EXPECT_TRUE(list.selectedItems().isEmpty());
    selectListEntry(&list, "Arial");
    EXPECT_EQ(list.currentRow(), 0);
    // The row went to 1 and back to 0, yet the spy saw nothing; the next check makes sure that the
    // list can emit again afterwards.
    EXPECT_EQ(spy.count(), 0);
    EXPECT_FALSE(list.signalsBlocked());
}

TEST(SpellHighlighter, EnabledStillMarksNothing)
{
    QPlainTextEdit edit;
    SpellHighlighter highlighter(edit.document());
    EXPECT_FALSE(highlighter.enabled);
    highlighter.enabled = true;
    edit.setPlainText("Thiss is mispelled");
    // rehighlight() works at once, without the event loop, so the block's formats can be read
    // right after it.
    highlighter.rehighlight();
    EXPECT_TRUE(misspelledRanges("Thiss is mispelled").empty());
    EXPECT_TRUE(edit.document()->firstBlock().layout()->formats().isEmpty());
}

}  // namespace
}  // namespace kvn::titles
