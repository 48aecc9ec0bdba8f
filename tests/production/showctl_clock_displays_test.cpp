// The production clock displays: where the panel goes beside a real T-bar,
// its heights and direction, the tile that stands in without a panel, the
// inverted box's colours read back from painted pixels; and the Production
// Clocks window's editors.
#include "engine/engine.h"
#include "model/store.h"
#include "production/showctl/clock_displays.h"
#include "production/showctl/production_clocks.h"
#include "production/showctl/production_clocks_window.h"
#include "ui/main/transition_controls.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPainter>
#include <QSpinBox>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace kvn::showctl {
namespace {

// Each test starts on a fresh store with the clocks option on. Windows from mainWith() are locals
// of a test, so they are destroyed before the store they were installed with.
class ClockDisplaysTest : public ::testing::Test {
protected:
    ClockDisplaysTest() { clocks(true); }
    void clocks(bool on)
    {
        store.patchSettings([on](AppSettings& s) { s.options.transitionDisplay.productionClocks = on; });
    }
    // A main window whose centre holds a T-bar followed by a label, in a
    // column or a row.
    QMainWindow* mainWith(bool row)
    {
        // The caller takes ownership. "before" sits at index 0, the T-bar at 1 and the caption at
        // 2, so a panel placed after the caption lands at 3.
        auto* window = new QMainWindow;
        auto* centre = new QWidget;
        // One arm is cast because pointers to the two layout classes do not convert to each other;
        // passing centre installs the layout on it.
        QBoxLayout* layout = row ? static_cast<QBoxLayout*>(new QHBoxLayout(centre)) : new QVBoxLayout(centre);
        layout->addWidget(new QLabel("before"));
        layout->addWidget(new TBar);
        layout->addWidget(label = new QLabel("T-bar caption"));
        window->setCentralWidget(centre);
        return window;
    }

    Store store;
    QLabel* label = nullptr;
};

TEST_F(ClockDisplaysTest, TileShowsOnlyWithoutAPanelAndEscapesTheCaption)
{
    // The panel flag is process-wide and never cleared: this runs before
    // the tests that place a panel.
    ASSERT_FALSE(clocksPanelInstalled());
    // Both characters mean something in rich text, so an unescaped caption would be read as
    // markup.
    editClock(store, 0, [](ProdClock& c) { c.label = "A<&B"; });
    ClocksStatus tile(store, nullptr);
    tile.refresh();
    // A widget without a parent starts hidden in Qt, so the tile must have been shown explicitly.
    EXPECT_FALSE(tile.isHidden());
    EXPECT_TRUE(tile.text().contains("A&lt;&amp;B")) << tile.text().toStdString();
    clocks(false);
    tile.refresh();
    EXPECT_TRUE(tile.isHidden());
}

TEST_F(ClockDisplaysTest, PanelGoesAfterTheTBarAndItsLabel)
{
    std::unique_ptr<QMainWindow> window(mainWith(false));
    installClocksPanel(window.get(), store);
    ASSERT_TRUE(clocksPanelInstalled());
    auto* layout = static_cast<QBoxLayout*>(window->centralWidget()->layout());
    auto* panel = qobject_cast<ClocksPanel*>(layout->itemAt(3)->widget());
    ASSERT_NE(panel, nullptr) << "after the T-bar's label";
    // A maximum height of 0 takes the label's space but leaves it in the layout, so the panel's
    // index stays 3.
    EXPECT_EQ(label->maximumHeight(), 0) << "the label collapses";
    EXPECT_EQ(panel->objectName(), "productionClocks");
    ClocksStatus tile(store, nullptr);
    tile.refresh();
    EXPECT_TRUE(tile.isHidden()) << "the panel shows the clocks";

    const struct {
        const char* size;
        int height;
    } sizes[] = {{"Large", 48}, {"Extra Large", 64}, {"Normal", 34}, {"Huge", 34}};
    for (const auto& c : sizes) {
        setClocksSize(store, c.size);
        panel->refresh();
        for (ClockView* v : panel->views)
            EXPECT_EQ(v->minimumHeight(), c.height) << c.size;
    }
    EXPECT_EQ(panel->views[0]->minimumWidth(), 80) << "stacked in a column";
    // No refresh() follows: the panel has to react to the settings patch by itself. isHidden() is
    // read because the window is never shown, which would make isVisible() false either way.
    clocks(false);
    EXPECT_TRUE(panel->isHidden());
    clocks(true);
    EXPECT_FALSE(panel->isHidden());
}

TEST_F(ClockDisplaysTest, ARowStandsTheClocksSideBySide)
{
    std::unique_ptr<QMainWindow> window(mainWith(true));
    installClocksPanel(window.get(), store);
    auto* panel = window->findChild<ClocksPanel*>();
    ASSERT_NE(panel, nullptr);
    // The panel copies the direction of the layout that holds the T-bar; side by side, a clock's
    // minimum width is 120 instead of 80.
    EXPECT_EQ(static_cast<QBoxLayout*>(panel->layout())->direction(), QBoxLayout::LeftToRight);
    EXPECT_EQ(panel->views[1]->minimumWidth(), 120);
}

TEST(ClockPainting, InvertedBoxesWriteInTheColourThatReads)
{
    const struct {
        const char* colour;
        bool lit;
        bool inverted;
        const char* fill;
    } cases[] = {
        {"#FF453A", true, true, "#FF453A"},   // light enough (157) for black text
        {"#30D158", true, true, "#30D158"},   // white text
        {"#FF453A", false, true, "#3E4854"},  // unlit
        {"#FF453A", true, false, "#0A0F14"},
    };
    for (const auto& c : cases) {
        QImage image(200, 48, QImage::Format_RGB32);
        // Magenta is none of the expected fills, so a centre left unpainted fails.
        image.fill(Qt::magenta);
        QPainter p(&image);
        // Caption and text are empty so that the sampled centre pixel shows the box's fill and not
        // a glyph.
        paintClock(p, QRectF(0, 0, 200, 48), ClockReading{"", "", QColor(c.colour), c.lit}, c.inverted);
        p.end();
        EXPECT_EQ(QColor(image.pixel(100, 24)).name(), QColor(c.fill).name()) << c.colour << " " << c.inverted;
    }
}

}  // namespace
}  // namespace kvn::showctl

namespace kvn::showctl {
namespace {

// The Production Clocks window over an engine of its own.
class ProductionClocksWindowTest : public ::testing::Test {
protected:
    ProductionClocksWindowTest() : engine(store) { window.reset(buildProductionClocks(engine)); }

    template <class W>
    std::vector<W*> all()
    {
        auto list = window->findChildren<W*>();
        return {list.begin(), list.end()};
    }
    QLineEdit* caption(int clock)
    {
        std::vector<QLineEdit*> captions;
        // The placeholder picks out the captions, since Qt's spin boxes and time edits hold line
        // edits of their own that findChildren() returns too.
        for (QLineEdit* e : all<QLineEdit>())
            if (e->placeholderText() == "Caption (optional)")
                captions.push_back(e);
        return captions.at(std::size_t(clock));
    }

    // Declaration order matters: the window is destroyed first, then the engine, then the store,
    // each before what it was built on.
    Store store;
    Engine engine;
    std::unique_ptr<QWidget> window;
};

TEST_F(ProductionClocksWindowTest, TypeRowsCaptionUnderFocusAndUnknownPrecision)
{
    // Boxes in order: size, then type and precision of clock 1 and of clock 2.
    auto boxes = all<QComboBox>();
    ASSERT_EQ(boxes.size(), 5u);
    auto* startEdit = all<QTimeEdit>()[0];
    EXPECT_TRUE(startEdit->isHidden()) << "no event rows for a Clock";
    // Qt emits textActivated only for a user's choice, not for setCurrentText(), so the test sends
    // the signal itself.
    boxes[1]->setCurrentText("Event");
    Q_EMIT boxes[1]->textActivated("Event");
    EXPECT_EQ(loadClocks(store)[0].type, "Event");
    EXPECT_FALSE(startEdit->isHidden());
    EXPECT_TRUE(all<QSpinBox>()[0]->isHidden()) << "no hour offset for an Event";
    startEdit->setTime(QTime(8, 0));
    EXPECT_EQ(loadClocks(store)[0].eventStart, "08:00:00");

    // Keyboard focus needs a shown, active window, and processEvents() delivers the pending focus
    // change.
    window->show();
    QApplication::setActiveWindow(window.get());
    caption(0)->setFocus();
    QApplication::processEvents();
    caption(0)->setText("Half");
    Q_EMIT caption(0)->textEdited("Half");
    editClock(store, 0, [](ProdClock& c) { c.label = "Elsewhere"; });
    EXPECT_EQ(caption(0)->text(), "Half") << "the refill leaves the focused caption alone";
    EXPECT_EQ(caption(1)->text(), "");

    // The store notifies the window of this edit; showing a fallback entry must not count as a
    // choice and overwrite the stored "x".
    editClock(store, 1, [](ProdClock& c) { c.precision = "x"; });
    EXPECT_EQ(boxes[4]->currentText(), "Minutes") << "an unknown precision shows the first entry";
    EXPECT_EQ(loadClocks(store)[1].precision, "x") << "and is not written back";
}

}  // namespace
}  // namespace kvn::showctl
