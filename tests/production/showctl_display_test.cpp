// The rundown's live display and table cells as drawn: the texts with
// their colours (a recording paint device) and the fills (pixels of an
// image) for the show's states, and the shared small pieces.
#include "model/production_state.h"
#include "production/showctl/live_display.h"
#include "paint_recorder.h"
#include "showctl_fixture.h"

#include <QImage>
#include <QStandardItemModel>

namespace kvn::test {
namespace {

using showctl::paintLiveDisplay;

// Paints the live display and the table cells off screen and compares what was drawn with fixed
// texts, colours and pixels. Text and colour checks paint on a recorder, fill checks paint on an
// RGB32 image and sample single pixels. Both paint the fixture's rundown afresh at the moment of
// the call, so a test first moves the state (segments, start, stop, the driven clock) and then
// asks. The row tests need no rundown: they put a status and marks into a small item model and
// have the delegate paint one cell.
class LiveDisplayTest : public ShowctlTest {
protected:
    std::vector<DrawnText> drawn()
    {
        TextRecorder recorder(size);
        QPainter p(&recorder);
        paintLiveDisplay(p, size, rundown);
        p.end();
        return recorder.texts;
    }
    QStringList texts() { return textList(drawn()); }
    QImage image()
    {
        QImage out(size, QImage::Format_RGB32);
        QPainter p(&out);
        paintLiveDisplay(p, size, rundown);
        return out;
    }
    QColor colourOf(const QString& text)
    {
        const std::vector<DrawnText> all = drawn();
        const DrawnText* t = findText(all, text);
        // A text that was not drawn gives an invalid QColor, so a comparison with a real colour
        // fails instead of reading through a null pointer.
        return t ? t->colour : QColor();
    }
    // The fill of the state pill, inside its rounded corners.
    QColor pill() { return image().pixelColor(16, 20); }
    void expectTexts(const QStringList& wanted)
    {
        // One painting serves the whole list. Each wanted text must match a drawn text in full;
        // order and extra texts are not checked, so a text that must be absent needs its own
        // check.
        const QStringList list = texts();
        for (const QString& w : wanted)
            EXPECT_TRUE(list.contains(w)) << w.toStdString() << " not in: " << list.join(" | ").toStdString();
    }

    // Wide enough for the longest idle name in bold 24.
    QSize size{1200, 122};
    // The progress track's first and last columns and its middle row.
    int trackLeft() const { return 10 + int(0.40 * size.width()) + 6; }
    // At a width of 1200 the left column is 10 + 480 + 6 = 496 and the right one 496 + 336 - 20 -
    // 12 - 1 = 799. The last -1 keeps the result on the track instead of one past it.
    int trackRight() const { return trackLeft() + int(0.28 * size.width()) - 20 - 12 - 1; }
    static constexpr int kTrackRow = 8 + 52 + 14 + 3;
};

TEST_F(LiveDisplayTest, IdleForms)
{
    expectTexts({"NO RUNDOWN", "0 segments", "Add segments to plan the show", "00:00", "Segment countdown"});
    EXPECT_EQ(pill(), QColor("#404B56"));
    EXPECT_EQ(colourOf("00:00"), QColor("#4A535C"));
    EXPECT_FALSE(texts().contains("NEXT"));
    // The count is exact, since a plain "contains" would still pass if one of the two values were
    // filled in.
    EXPECT_EQ(texts().count("—"), 2) << "projected end and over/under";

    // One segment is enough to leave the idle form: the first segment is announced as next
    // although nothing is on air yet.
    segments({60});
    expectTexts({"READY", "1 segment", "Press Start Show or GO", "NEXT", "1. Seg 1   01:00"});
}

TEST_F(LiveDisplayTest, OnAirOverTimeStoppedAndEnded)
{
    segments({60, 30});
    rundown.edit([](showctl::RundownData& d) { d.title = "Evening"; });
    rundown.start();
    // 10 s of the planned 60 are used, which leaves the 00:50 expected below.
    clock += 10'000;
    expectTexts({"ON AIR", "Evening  ·  Segment 1 of 2", "Seg 1", "00:50", "Elapsed 00:10  ·  Planned 01:00",
                 "2. Seg 2   00:30", "SHOW ELAPSED", "PROJECTED END"});
    EXPECT_EQ(pill(), QColor("#D01818"));
    EXPECT_EQ(colourOf("Seg 1"), QColor(Qt::white));
    EXPECT_EQ(colourOf("00:50"), QColor("#3CDC5A"));

    clock += 55'000;  // 5 s over
    EXPECT_EQ(colourOf("-00:05"), QColor("#FF3B30"));
    // The progress bar is full: its right end in the count colour.
    EXPECT_EQ(image().pixelColor(trackRight() - 6, kTrackRow), QColor("#FF3B30"));

    // A stop keeps the count where it is, still over time, and only darkens its red, so a held
    // show looks different from a running one.
    rundown.stop();
    EXPECT_EQ(pill(), QColor("#B7791F"));
    EXPECT_EQ(colourOf("-00:05"), QColor("#FF3B30").darker(130));
    expectTexts({"STOPPED"});

    // Start after a stop resumes the same segment: elapsed stays at 10 + 55 = 65 s, shown as
    // 01:05.
    rundown.start();
    rundown.addTime(60);
    expectTexts({"Elapsed 01:05  ·  Planned 02:00 (+01:00)"});
    // Added time accumulates: +60 and then -90 make -30, so 60 s planned become 00:30.
    rundown.addTime(-90);
    expectTexts({"Elapsed 01:05  ·  Planned 00:30 (-00:30)"});

    // The first call puts segment 2 on air, the second goes past the last segment and ends the
    // show.
    rundown.next();
    rundown.next();
    expectTexts({"FINISHED", "Show finished", "Segment countdown", "ENDED AT"});
    EXPECT_EQ(pill(), QColor("#5D6D7E"));
    EXPECT_FALSE(texts().contains("NEXT"));
}

TEST_F(LiveDisplayTest, OpenSegmentCountsUp)
{
    // A duration of 0 makes an open segment. It has nothing to count down to, so the large figure
    // is the elapsed time.
    segments({0});
    rundown.start();
    clock += 7'000;
    expectTexts({"00:07", "Open ended  ·  elapsed"});
    EXPECT_EQ(colourOf("00:07"), QColor("#D8DADD"));
    // No bar over the track: its left part keeps the track's colour.
    EXPECT_EQ(image().pixelColor(trackLeft() + 20, kTrackRow), QColor("#1E2328"));
}

TEST_F(LiveDisplayTest, ColourBarEvenForATextThatIsNoColour)
{
    segments({60});
    rundown.edit([](showctl::RundownData& d) { d.segments[0].colour = "#00FF00"; });
    rundown.start();
    // Row 50 is halfway down the bar; column 16 is inside it.
    EXPECT_EQ(image().pixelColor(16, 10 + 40), QColor("#00FF00"));
    const std::vector<DrawnText> all = drawn();
    ASSERT_NE(findText(all, "Seg 1"), nullptr);
    // The name must start at column 26 or later, so that it does not run into the bar.
    EXPECT_GE(findText(all, "Seg 1")->at.x(), 14 + 12);
}

// One cell of a one-column model painted by the delegate.
QImage paintCell(QStandardItemModel& model, int row, int column, bool selected, TextRecorder* recorder = nullptr)
{
    showctl::RowDelegate delegate;
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, 160, 24);
    option.state = QStyle::State_Enabled | (selected ? QStyle::State_Selected : QStyle::State_None);
    const QModelIndex index = model.index(row, column);
    QImage out(160, 24, QImage::Format_RGB32);
    // Magenta is none of the expected colours, so a pixel the delegate leaves unpainted shows up
    // as a mismatch.
    out.fill(Qt::magenta);
    QPainter p(&out);
    delegate.paint(&p, option, index);
    // The image gives only pixels. The same cell is painted a second time on the recorder to get
    // its texts, with the same option and index.
    if (recorder) {
        QPainter r(recorder);
        delegate.paint(&r, option, index);
    }
    return out;
}

TEST(ShowctlRows, ColoursPerStatus)
{
    // Status 0 takes its background from the row's parity, "#20262C" in row 0 and "#1B2025" in row
    // 1. Selection replaces the background of statuses 0 and 1 but leaves their text colour alone;
    // only status 2 is bold.
    const struct {
        int status;
        int row;
        bool selected;
        const char* background;
        const char* text;
        bool bold;
    } cases[] = {
        {2, 0, false, "#8B0000", "#FFFFFF", true},  {3, 0, false, "#0B5D1E", "#FFFFFF", false},
        {1, 0, false, "#15191D", "#6C757D", false}, {0, 0, false, "#20262C", "#D8DADD", false},
        {0, 1, false, "#1B2025", "#D8DADD", false}, {0, 1, true, "#25476B", "#D8DADD", false},
        {1, 0, true, "#25476B", "#6C757D", false},
    };
    for (const auto& c : cases) {
        // Two rows are needed for the cases in row 1, which check the alternate background.
        QStandardItemModel model(2, 2);
        model.setData(model.index(c.row, 1), "Seg");
        model.setData(model.index(c.row, 1), c.status, showctl::kStatusRole);
        TextRecorder recorder({160, 24});
        const QImage cell = paintCell(model, c.row, 1, c.selected, &recorder);
        const std::string what = "status " + std::to_string(c.status) + " row " + std::to_string(c.row);
        EXPECT_EQ(cell.pixelColor(80, 12).name(), QColor(c.background).name()) << what;
        ASSERT_EQ(recorder.texts.size(), 1u) << what;
        EXPECT_EQ(recorder.texts[0].colour, QColor(c.text)) << what;
        EXPECT_EQ(recorder.texts[0].font.weight() == QFont::Bold, c.bold) << what;
        // The selection frame shows in the cell's top and bottom rows, 0 and 23 of a height of 24.
        if (c.selected) {
            EXPECT_EQ(cell.pixelColor(80, 0), QColor("#3D8EF0")) << what;
            EXPECT_EQ(cell.pixelColor(80, 23), QColor("#3D8EF0")) << what;
        }
    }
}

TEST(ShowctlRows, SelectedOnAirStripAndOverUnder)
{
    QStandardItemModel model(1, 9);
    model.setData(model.index(0, 0), "A\nB\nC");
    model.setData(model.index(0, 0), 2, showctl::kStatusRole);
    model.setData(model.index(0, 0), "#FFCC00", showctl::kCueColourRole);
    TextRecorder recorder({160, 24});
    QImage cell = paintCell(model, 0, 0, true, &recorder);
    // A selected row on air keeps its red, only lighter, so selecting it does not hide that it is
    // on air.
    EXPECT_EQ(cell.pixelColor(80, 12).rgb(), QColor("#8B0000").lighter(135).rgb());
    EXPECT_EQ(cell.pixelColor(80, 0), QColor("#3D8EF0"));
    EXPECT_EQ(cell.pixelColor(2, 12), QColor("#FFCC00")) << "the cue strip";
    ASSERT_EQ(recorder.texts.size(), 1u);
    // Line breaks become a visible mark, which keeps a cell of several lines in one row and in one
    // drawn text.
    EXPECT_EQ(recorder.texts[0].text, "A  ⏎ B  ⏎ C");
    EXPECT_GE(recorder.texts[0].at.x(), 11);

    // A cue text that is no colour gives no strip; the over/under mark
    // colours pending and done rows only.
    model.setData(model.index(0, 0), "not a colour", showctl::kCueColourRole);
    model.setData(model.index(0, 0), 0, showctl::kStatusRole);
    EXPECT_EQ(paintCell(model, 0, 0, false).pixelColor(2, 12), QColor("#20262C"));
    const struct {
        int status;
        int mark;
        const char* text;
    } marks[] = {{0, 1, "#FF6B5B"}, {1, -1, "#3CDC5A"}, {2, 1, "#FFFFFF"}, {3, -1, "#FFFFFF"}, {0, 0, "#D8DADD"}};
    // Mark 1 is red and -1 green for statuses 0 and 1. Statuses 2 and 3 stay white whatever the
    // mark, and mark 0 leaves the normal text colour.
    for (const auto& m : marks) {
        model.setData(model.index(0, 8), "01:00");
        model.setData(model.index(0, 8), m.status, showctl::kStatusRole);
        model.setData(model.index(0, 8), m.mark, showctl::kOverUnderRole);
        TextRecorder r({160, 24});
        paintCell(model, 0, 8, false, &r);
        ASSERT_EQ(r.texts.size(), 1u);
        EXPECT_EQ(r.texts[0].colour, QColor(m.text)) << m.status << " " << m.mark;
    }
}

TEST_F(ShowctlTest, InputsSignatureAndSwatch)
{
    EXPECT_EQ(showctl::inputsSignature(store), "");
    addInput("X");
    addInput("Y");
    // A negative number checks that the sign gets into the signature.
    store.patch([](ProductionState& s) { s.inputs[1].number = -2; }, true);
    // Each input gives its key, \x1F, its number and title, then \x1E. The literal is split after
    // \x1F because a hex escape takes in every hex digit that follows, so the "1" would become
    // part of it.
    EXPECT_EQ(showctl::inputsSignature(store), "key-1\x1F" "1X\x1E" "key-2\x1F" "-2Y\x1E");

    const QImage filled = showctl::colourSwatch("#FF0000").pixmap(14, 14).toImage();
    EXPECT_EQ(filled.pixelColor(7, 7), QColor("#FF0000"));
    const QImage empty = showctl::colourSwatch("").pixmap(14, 14).toImage();
    // In a 14 pixel square the diagonal from bottom left to top right holds the points with x + y
    // = 13, such as (6, 7). The point (3, 3) is off it and must be transparent, while column 0
    // belongs to the grey frame.
    EXPECT_EQ(empty.pixelColor(6, 7).alpha(), 255) << "the diagonal";
    EXPECT_EQ(empty.pixelColor(3, 3).alpha(), 0);
    EXPECT_EQ(empty.pixelColor(0, 5).rgb(), QColor("#7A828A").rgb());
}

}  // namespace
}  // namespace kvn::test
