// The rundown's status tile, its Output monitor countdown and the Rundown
// window's table: texts and colours of the tile, the box's place and size
// on the monitor, the cell edits, the on-air guard and a cell editor that
// survives the refresh ticks.
#include "model/settings_ext.h"
#include "production/showctl/live_display.h"
#include "production/showctl/rundown_views.h"
#include "production/showctl/rundown_window.h"
#include "paint_recorder.h"
#include "showctl_fixture.h"

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include <nlohmann/json.hpp>

namespace kvn::test {
namespace {

// Both views are drawn afresh from the shared rundown and store on each helper call, so a test
// changes the rundown or the clock and then simply compares what comes out. Nothing is carried
// over between two calls except that shared state.
class RundownViewsTest : public ShowctlTest {
protected:
    // A hidden tile becomes the text "(hidden)", so one string comparison covers both visibility
    // and content. refresh() is called by hand and no event loop runs here.
    std::string tile()
    {
        showctl::RundownStatus status(rundown);
        status.refresh();
        return (status.isHidden() ? QStringLiteral("(hidden)") : status.text()).toStdString();
    }
    // The white ground makes the result predictable: pixels the overlay leaves alone stay pure
    // white, and a translucent black box shows as one known grey.
    QImage monitor(bool isOutput, QSize size = {960, 540})
    {
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter p(&image);
        showctl::paintRundownOverlay(p, QRectF(QPointF(0, 0), size), isOutput, rundown, store);
        return image;
    }
    // Records the drawn strings with font and colour instead of pixels, at the size monitor() uses
    // by default. The tests rely on the drawing order: index 0 is the segment's title, index 1 the
    // countdown. The painter ends before the recorder is read.
    std::vector<DrawnText> overlayTexts()
    {
        TextRecorder recorder({960, 540});
        QPainter p(&recorder);
        showctl::paintRundownOverlay(p, QRectF(0, 0, 960, 540), true, rundown, store);
        p.end();
        return recorder.texts;
    }
};

TEST_F(RundownViewsTest, TileTexts)
{
    EXPECT_EQ(tile(), "(hidden)");
    segments({60});
    EXPECT_EQ(tile(), "<span style='color:#AEB4BA'>■ Rundown 1 segment · 01:00</span>");
    rundown.edit([](showctl::RundownData& d) { d.segments[0].name = "A name of 26 characters.."; });
    // The literal above has 25 characters and this makes it 26, the longest name the tile shows in
    // full.
    rundown.edit([](showctl::RundownData& d) { d.segments[0].name += "x"; });
    rundown.start();
    // 65 s into a segment of 60 s leaves -5 s, shown as -00:05 in red.
    clock += 65'000;
    EXPECT_EQ(tile(), "<span style='color:#FF4A3D'>▶</span> <span style='color:#D8DADD'>1/1 A name of 26 "
                      "characters..x</span> <b style='color:#ff3b30'>-00:05</b>");
    rundown.stop();
    rundown.edit([](showctl::RundownData& d) { d.segments[0].name = "A name of 27 characters <&>"; });
    // 27 characters are cut to 25 plus the ellipsis. The cut comes before the HTML escaping: "<"
    // counts as one character although it is written as &lt;, and no entity is split.
    EXPECT_EQ(tile(), "<span style='color:#FFB020'>❚❚</span> <span style='color:#D8DADD'>1/1 A name of 27 "
                      "characters &lt;…</span> <b style='color:#ff3b30'>-00:05</b>");
    rundown.start();
    // Next on the last segment ends the show. The clock has not moved, so the same 5 s now read as
    // +00:05: a countdown goes negative when over, the final result counts the overrun as
    // positive.
    rundown.next();
    EXPECT_EQ(tile(), "<span style='color:#AEB4BA'>✓ Show finished</span> <b style='color:#FF6B5B'>+00:05</b>");
}

TEST_F(RundownViewsTest, OverlayBoxOnTheOutputMonitor)
{
    segments({20, 600});
    // Preview gets no overlay, so equal images mean that the Output has none either.
    EXPECT_EQ(monitor(true), monitor(false)) << "nothing before the start";
    rundown.start();
    // 540 high: g = 38, s = 15, the box 72 high from y = 12, ending 12 left of the edge.
    const QImage out = monitor(true);
    // Black of alpha 170 leaves 255 - 170 = 85 of the white. The sample lies 4 px inside the right
    // edge and at half the box's height (36 of 72), in the padding beside the text; a sample on a
    // glyph would have another colour.
    EXPECT_EQ(out.pixelColor(959 - 12 - 4, 12 + 36), QColor(85, 85, 85)) << "black of alpha 170 over white";
    EXPECT_EQ(out.pixelColor(959 - 12 + 3, 12 + 36), QColor(Qt::white));
    EXPECT_EQ(out.pixelColor(959 - 20, 12 - 2), QColor(Qt::white));
    EXPECT_EQ(out.pixelColor(959 - 20, 12 + 72 + 1), QColor(Qt::white));
    EXPECT_EQ(out.pixelColor(959 - 20, 12 + 72 - 3), QColor(85, 85, 85));
    const QImage preview = monitor(false);
    EXPECT_EQ(preview.pixelColor(959 - 16, 48), QColor(Qt::white)) << "never on Preview";

    const struct {
        std::int64_t advance;
        const char* text;
        const char* colour;
    } times[] = {{0, "00:20", "#FF9500"}, {20'500, "-00:00", "#FF3B30"}, {1'000, "-00:01", "#FF3B30"}};
    // The advances add up: 20 s are left at first, then -0.5 s, then -1.5 s. Red must therefore
    // start as soon as the time is over, not a full second later.
    for (const auto& t : times) {
        clock += t.advance;
        const std::vector<DrawnText> texts = overlayTexts();
        ASSERT_EQ(texts.size(), 2u);
        EXPECT_EQ(texts[0].text, "1. Seg 1");
        EXPECT_EQ(texts[0].font.pixelSize(), 15);
        EXPECT_EQ(texts[1].font.pixelSize(), 38);
        EXPECT_EQ(texts[1].colour, QColor(t.colour)) << t.text;
    }
    rundown.next();
    // Seg 2 counts its 600 s from next(), not from the planned end of Seg 1, so the overrun before
    // it takes nothing away: 600 - 569 = 31.
    clock += 569'000;  // 31 s left of Seg 2
    EXPECT_EQ(overlayTexts()[1].colour, QColor("#3CDC5A"));
    EXPECT_EQ(overlayTexts()[1].text, "00:31");

    showctl::setMonitorOverlay(store, false);
    // The whole object is compared, so the switch may store this one key and nothing else.
    EXPECT_EQ(settingsExt(store, "rundown"), (Json{{"monitorOverlay", false}}));
    EXPECT_TRUE(overlayTexts().empty()) << "switched off";
    // Switched on again before the show ends; otherwise the empty overlay below could be due to
    // the switch. The last check confirms that the setting itself is still on.
    showctl::setMonitorOverlay(store, true);
    rundown.next();
    EXPECT_TRUE(overlayTexts().empty()) << "the show ended";
    EXPECT_TRUE(showctl::monitorOverlayOn(store));
}

TEST_F(RundownViewsTest, OverlaySizesAndTitleLimit)
{
    // Duration 0 marks an open segment, which has no end to count down to.
    segments({0});
    rundown.edit([](showctl::RundownData& d) { d.segments[0].name = std::string(200, 'W'); });
    rundown.start();
    TextRecorder recorder({300, 100});
    QPainter p(&recorder);
    showctl::paintRundownOverlay(p, QRectF(0, 0, 300, 100), true, rundown, store);
    p.end();
    ASSERT_EQ(recorder.texts.size(), 2u);
    // Scaled down from 38 and 15 at a height of 540, a height of 100 would give about 7 and 3, so
    // 10 and 8 are the smallest sizes allowed.
    EXPECT_EQ(recorder.texts[1].font.pixelSize(), 10);
    EXPECT_EQ(recorder.texts[0].font.pixelSize(), 8);
    EXPECT_TRUE(recorder.texts[0].text.endsWith(QStringLiteral("…"))) << "the long name is cut";
    EXPECT_EQ(recorder.texts[1].text, "00:00");
    EXPECT_EQ(recorder.texts[1].colour, QColor("#D8DADD")) << "an open segment counts up";
    // The box is at most a third of the width plus g wide: its left edge.
    QImage image(300, 100, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter q(&image);
    showctl::paintRundownOverlay(q, QRectF(0, 0, 300, 100), true, rundown, store);
    q.end();
    // The margin is a third of the countdown's size in whole pixels, 10 / 3 = 3 here and 38 / 3 =
    // 12 in the test above. The left edge is thus 299 - 3 - 110 = 186, with samples at 184
    // (outside) and 190 (inside).
    const int left = 299 - 10 / 3 - (10 + 300 / 3);
    EXPECT_EQ(image.pixelColor(left - 2, 10), QColor(Qt::white));
    EXPECT_NE(image.pixelColor(left + 4, 10), QColor(Qt::white));
}

class RundownWindowTest : public ShowctlTest {
protected:
    // The segments come first, so the table has its three rows as soon as it is built. The fixture
    // owns the window and deletes it in the destructor's body, while the rundown and store of the
    // base class still exist.
    RundownWindowTest()
    {
        segments({60, 30, 90});
        window = showctl::buildRundown(rundown, store);
        table = window->findChild<QTableWidget*>();
    }
    ~RundownWindowTest() override { delete window; }

    // Matches the whole label as it is now. GO changes its label with the state of the show, so
    // finding a button also checks its text; nullptr means that no button reads like this.
    QPushButton* button(const QString& text)
    {
        for (QPushButton* b : window->findChildren<QPushButton*>())
            if (b->text() == text)
                return b;
        return nullptr;
    }
    QString cell(int row, int column) { return table->item(row, column)->text(); }
    // Setting the item's text reports a change to the window without opening an editor. The events
    // are processed before returning, so that queued work is done when a test reads the cell
    // again.
    void typeInto(int row, int column, const QString& text)
    {
        table->item(row, column)->setText(text);
        QApplication::processEvents();
    }

    QWidget* window = nullptr;
    QTableWidget* table = nullptr;
};

TEST_F(RundownWindowTest, CellsAndTheirEdits)
{
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->rowCount(), 3);
    EXPECT_EQ(cell(1, 2), "00:30");
    // Spaces and case are ignored on input, and the cell then shows the stored 0 in its one
    // spelling, "open".
    typeInto(1, 2, "  OPEN ");
    EXPECT_EQ(rundown.data().segments[1].duration, 0);
    EXPECT_EQ(cell(1, 2), "open");
    typeInto(1, 2, "abc");
    EXPECT_EQ(rundown.data().segments[1].duration, 0) << "refused";
    EXPECT_EQ(cell(1, 2), "open") << "the stored value is shown again";
    typeInto(0, 2, "1:30");
    EXPECT_EQ(rundown.data().segments[0].duration, 90);
    // A name of blanks alone is refused and the old one stays.
    typeInto(0, 1, "   ");
    EXPECT_EQ(rundown.data().segments[0].name, "Seg 1");
    rundown.edit([](showctl::RundownData& d) {
        d.segments[2].steps.resize(2);
        d.segments[2].notes = "Cue";
        d.segments[1].steps.resize(1);
    });
    QApplication::processEvents();
    // This cell joins the step count and the notes into one text that could not be taken apart
    // again on commit, hence the check that it is read-only.
    EXPECT_EQ(cell(2, 9), "[2 steps] Cue");
    EXPECT_EQ(cell(1, 9), "[1 step] ");
    EXPECT_FALSE(table->item(2, 9)->flags() & Qt::ItemIsEditable);

    EXPECT_EQ(button("GO  ▶  first segment")->isEnabled(), true);
    EXPECT_FALSE(button("Stop")->isEnabled());
    EXPECT_FALSE(button("−30 s")->isEnabled());
    rundown.start();
    // Segments are selected by their number from 1 as text, so "3" is row 2. It is the last one,
    // which turns GO into the end of the show.
    rundown.select("3");
    QApplication::processEvents();
    EXPECT_NE(button("GO  ■  end show"), nullptr);
    EXPECT_EQ(cell(2, 0), "▶ 3");
    EXPECT_EQ(table->item(2, 5)->data(showctl::kStatusRole).toInt(), 2);
}

TEST_F(RundownWindowTest, TheSegmentOnAirStays)
{
    rundown.start();
    QApplication::processEvents();
    table->selectRow(0);
    QPushButton* remove = button("Remove");
    EXPECT_FALSE(remove->isEnabled());
    table->selectRow(1);
    EXPECT_TRUE(remove->isEnabled());
    // Row 1 was Seg 2. Seg 3 moves up into its place, so the current row stays 1 although the
    // segment under it is another.
    remove->click();
    ASSERT_EQ(rundown.data().segments.size(), 2u);
    EXPECT_EQ(rundown.data().segments[1].name, "Seg 3");
    EXPECT_EQ(table->currentRow(), 1) << "the next one is selected";
    // A double-click runs the function; GO and the end.
    rundown.next();
    // Two segments are left: the first next() takes Seg 3 on air, the second ends the show, after
    // which no segment is protected any more.
    rundown.next();
    QApplication::processEvents();
    table->selectRow(0);
    EXPECT_TRUE(remove->isEnabled()) << "after the end";
    remove->click();
    // Nothing is selected between the clicks: the first removal has to leave the remaining row
    // selected, or this click would do nothing.
    remove->click();
    EXPECT_TRUE(rundown.data().segments.empty());
    EXPECT_EQ(table->rowCount(), 0);
}

TEST_F(RundownWindowTest, AnEditorSurvivesTheTicks)
{
    window->activateWindow();
    // focusWidget() below finds the editor only if the window is the active one.
    QApplication::setActiveWindow(window);
    table->setFocus();
    table->setCurrentCell(1, 1);
    table->editItem(table->item(1, 1));
    QApplication::processEvents();
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr) << "no cell editor has the focus";
    editor->setText("Half typ");
    // A cursor in the middle shows whether anyone writes to the editor: setText, even with the
    // same text, would move it to the end.
    editor->setCursorPosition(4);
    // The segment goes on air and the clock ticks; another edit arrives.
    rundown.start();
    // Puts the very row being edited on air, the case in which a refresh has most reason to touch
    // it.
    rundown.select("2");
    rundown.edit([](showctl::RundownData& d) { d.segments[0].name = "Elsewhere"; });
    for (int i = 0; i < 3; ++i)
        Q_EMIT rundown.ticked();
    QApplication::processEvents();
    EXPECT_EQ(editor->text(), "Half typ");
    EXPECT_EQ(editor->cursorPosition(), 4);
    EXPECT_EQ(rundown.data().segments[1].name, "Seg 2") << "nothing committed";
    // The rundown already holds "Elsewhere"; the table keeps the old name for as long as the
    // editor is open.
    EXPECT_EQ(cell(0, 1), "Seg 1") << "the table refresh waits";
    table->setFocus();  // the editor closes and commits
    QApplication::processEvents();
    // A second round, for work that was queued while the first one closed the editor.
    QApplication::processEvents();
    EXPECT_EQ(rundown.data().segments[1].name, "Half typ");
    EXPECT_EQ(cell(0, 1), "Elsewhere") << "the deferred refresh ran";
}

TEST_F(RundownWindowTest, ReturnEditsAndCommitsWithoutClosing)
{
    window->activateWindow();
    QApplication::setActiveWindow(window);
    table->setFocus();
    table->setCurrentCell(0, 2);
    // sendEvent delivers at once and does not take ownership, so the event may live on the stack.
    const auto pressReturn = [](QWidget* target) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(target, &press);
        QApplication::processEvents();
    };
    pressReturn(table);
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr) << "Return opens the cell editor";
    EXPECT_TRUE(window->isVisible());
    editor->setText("2:00");
    // Sent to the editor, not the table: a Return the editor did not use up would travel on to its
    // parents and could reach the window.
    pressReturn(editor);
    QApplication::processEvents();
    EXPECT_EQ(rundown.data().segments[0].duration, 120);
    EXPECT_TRUE(window->isVisible()) << "the window's default button was not pressed";
}

}  // namespace
}  // namespace kvn::test
