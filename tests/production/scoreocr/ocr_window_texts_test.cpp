// What the Scoreboard OCR window writes: region cells, picture copies of
// readings, the status line, the detail and the crop rectangle.
#include "production/scoreocr/ocr_readers.h"
#include "production/scoreocr/ocr_runtime.h"
#include "production/scoreocr/ocr_window_texts.h"
#include "production/scoreocr/picture_view.h"

#include <gtest/gtest.h>

#include <limits>

namespace kvn::ocr {
namespace {

// Checks the strings and rectangles the OCR window derives from regions, readings and reader state
// by calling free functions and comparing the results with literals. No widget is created and
// nothing is shared between tests: each one builds its own inputs, with namedRegion supplying the
// regions of the text tests. Several tests call the same function again after changing one or two
// fields of the same object, so the order of their lines matters and earlier values carry over
// into later checks.
OcrRegion namedRegion(const std::string& name, const std::string& field, bool gate = false)
{
    OcrRegion r;
    r.id = "r";
    r.name = name;
    r.field = field;
    r.gate = gate;
    return r;
}

TEST(OcrWindowTexts, RegionCells)
{
    struct Case {
        OcrRegion region;
        bool scoreboard;
        const char* text;
        bool warns;
    };
    // With the flag set, Home Score is shown as it is. Without it, Title becomes Scoreboard Title
    // with the warning sign. A None field gives no arrow, and a gate shows its board check note
    // instead. Markup in a name stays unescaped in the cell text.
    const Case cases[] = {
        {namedRegion("Home", "Home Score"), true, "Home  \u2192 Home Score", false},
        {namedRegion("Clock", "Clock"), false, "Clock", false},  // the field is its name: no arrow, no mark
        {namedRegion("Name", "Title"), false, "Name  \u2192 Scoreboard Title \u26A0", true},
        {namedRegion("Board", "None", true), false, "Board  (board check)", false},
        {namedRegion("<b>x</b>", "None"), true, "<b>x</b>", false},
    };
    for (const Case& c : cases) {
        const RegionCell cell = regionCell(c.region, c.scoreboard);
        EXPECT_EQ(cell.text, QString::fromUtf8(c.text));
        // Compared for equality with warns, so a tool tip that names Scoreboard Title on an
        // unmarked cell fails too.
        EXPECT_EQ(cell.toolTip.contains(QStringLiteral("Scoreboard Title")), c.warns) << c.text;
    }
}

TEST(OcrWindowTexts, ConfidenceTexts)
{
    EXPECT_EQ(confidenceText(0.734), QStringLiteral("73%"));
    EXPECT_EQ(confidenceText(1.0), QStringLiteral("100%"));
    // A negative confidence stands for no value and gives a dash, not a percentage.
    EXPECT_EQ(confidenceText(-1), QStringLiteral("\u2014"));
    // Every ordered comparison with NaN is false, so a check for values below 0 does not catch it
    // by itself.
    EXPECT_EQ(confidenceText(std::numeric_limits<double>::quiet_NaN()), QStringLiteral("\u2014"));
}

TEST(OcrWindowTexts, ViewRegionsTakeTheReadingByRunState)
{
    OcrRegion digits = namedRegion("Clock", "None");
    RegionReading reading;
    reading.value = "12:33";
    // Raw and value differ so that the checks can tell which one is shown: raw while stopped,
    // value while running.
    reading.raw = "12:34";
    reading.readAt = 5;
    reading.accepted = false;
    reading.debugPicture = QImage(120, 20, QImage::Format_Grayscale8);
    reading.margin = 10;
    // Splits are fractions of the picture without its margins: 120 - 2 * 10 = 100 pixels. The
    // boxes cover 10 to 35 and 60 to 110, which gives 0, 0.25, 0.5 and 1.
    reading.digitBoxes = {DigitGlyph{.x = 10, .width = 25}, DigitGlyph{.x = 60, .width = 50}};
    const ViewRegion stopped = viewRegion(digits, &reading, false);
    EXPECT_EQ(stopped.value, QStringLiteral("12:34"));
    EXPECT_EQ(stopped.state, 2);
    EXPECT_EQ(stopped.splits, (std::vector<double>{0.0, 0.25, 0.5, 1.0}));
    reading.accepted = true;
    const ViewRegion running = viewRegion(digits, &reading, true);
    EXPECT_EQ(running.value, QStringLiteral("12:33"));
    EXPECT_EQ(running.state, 1);
    // The reading still holds its digit boxes, so it is the kind that removes the splits.
    digits.kind = "Text";
    EXPECT_TRUE(viewRegion(digits, &reading, true).splits.empty());
    // A read time of 0 means not read yet and gives state 0, although accepted is still true.
    reading.readAt = 0;
    EXPECT_EQ(viewRegion(digits, &reading, true).state, 0);
    EXPECT_EQ(viewRegion(digits, nullptr, true).value, QString());
}

TEST(OcrWindowTexts, StatusLines)
{
    OcrReader reader;
    reader.name = "Court";
    const StatusLine stopped = statusLine(reader, nullptr, false);
    EXPECT_TRUE(stopped.text.startsWith(QStringLiteral("Stopped: nothing is published")));
    EXPECT_TRUE(stopped.text.endsWith(QStringLiteral("  \u00B7  Data Source: Court")));
    EXPECT_TRUE(stopped.amber);

    reader.running = true;
    ReaderView view;
    // Rates are shown with one decimal and times with none: 4.96 becomes 5.0 and 12.4 becomes 12.
    view.readsPerSecond = 4.96;
    view.lastMs = 12.4;
    view.lastRecognised = 1;
    view.lastRegions = 2;
    const StatusLine reading = statusLine(reader, &view, true);
    EXPECT_EQ(reading.text, QStringLiteral("FROZEN picture \u00B7 Reading \u00B7 5.0 reads/s \u00B7 12 ms per read (1 of 2 "
                                           "regions recognised again: the others did not change)  \u00B7  Data "
                                           "Source: Court"));
    EXPECT_FALSE(reading.amber);

    // A closed gate puts its message before the Reading part and turns the line amber, although
    // the reader is running.
    view.boardShown = false;
    view.closedGate = "Board";
    const StatusLine closed = statusLine(reader, &view, false);
    EXPECT_TRUE(closed.text.startsWith(
        QStringLiteral("Board not on screen: the board check region Board does not read, nothing is published \u00B7 "
                       "Reading")));
    EXPECT_TRUE(closed.amber);

    // The board is still marked as not shown here, so this also fixes the precedence: a status
    // text comes first and takes the amber away.
    view.status = "The input was removed: choose another one";
    const StatusLine gone = statusLine(reader, &view, false);
    EXPECT_TRUE(gone.text.startsWith(QStringLiteral("The input was removed")));
    EXPECT_FALSE(gone.amber);
}

TEST(OcrWindowTexts, DetailEscapesWhatWasRead)
{
    OcrRegion text = namedRegion("Name", "None");
    text.kind = "Text";
    RegionReading reading;
    // The detail carries its own tags, so raw, value and error must be escaped or they would be
    // taken as markup.
    reading.raw = "<i>HOME</i>";
    reading.value = "A&B";
    reading.confidence = 0.9;
    reading.accepted = true;
    reading.lightText = true;
    reading.error = "<bad>";
    const QString detail = detailText(text, reading, true);
    EXPECT_EQ(detail, QStringLiteral("Read: <b>&lt;i&gt;HOME&lt;/i&gt;</b> \u00B7 confidence 90% \u00B7 light characters "
                                     "\u00B7 <span style='color:#2ECC71'>accepted</span><br><span "
                                     "style='color:#FF5A4E'>&lt;bad&gt;</span><br>Published: <b>A&amp;B</b>"));
    // Raw is still set, so the blank flag must win over it. Passing false as the last argument
    // drops the Published line.
    reading.blank = true;
    EXPECT_TRUE(detailText(text, reading, false).startsWith(QStringLiteral("Read: <b>(blank: no characters")));
    EXPECT_FALSE(detailText(text, reading, false).contains(QStringLiteral("Published")));
}

TEST(OcrWindowTexts, ThumbnailRectanglesStayInsideThePicture)
{
    struct Case {
        double x, y, w, h;
        QRect want;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // On 200 x 100 pixels the first case is plain scaling. NaN falls back to 0.4, 0.4, 0.2 and
    // 0.1, and huge values end on the last pixel. A width of 0.0001 is 0.02 pixels and still gives
    // one. Limits must apply before the conversion to int, which is undefined for 1e300.
    const Case cases[] = {
        {0.25, 0.5, 0.5, 0.25, QRect(50, 50, 100, 25)},
        {nan, nan, nan, nan, QRect(80, 40, 40, 10)},
        {1e300, 1e300, 1e300, 1e300, QRect(199, 99, 1, 1)},
        {0.1, 0.1, 0.0001, 0.0001, QRect(20, 10, 1, 1)},
    };
    for (const Case& c : cases) {
        OcrRegion r;
        r.x = c.x;
        r.y = c.y;
        r.w = c.w;
        r.h = c.h;
        EXPECT_EQ(thumbnailRect(r, 200, 100), c.want) << c.x << " " << c.w;
    }
}

}  // namespace
}  // namespace kvn::ocr
