// The production clock displays: where the panel goes beside a real T-bar,
// its heights and direction, the tile that stands in without a panel, and
// the inverted box's colours read back from painted pixels.
#include "model/store.h"
#include "production/showctl/clock_displays.h"
#include "production/showctl/production_clocks.h"
#include "ui/main/transition_controls.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QMainWindow>
#include <QPainter>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace kvn::showctl {
namespace {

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
        auto* window = new QMainWindow;
        auto* centre = new QWidget;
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
    editClock(store, 0, [](ProdClock& c) { c.label = "A<&B"; });
    ClocksStatus tile(store, nullptr);
    tile.refresh();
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
        image.fill(Qt::magenta);
        QPainter p(&image);
        paintClock(p, QRectF(0, 0, 200, 48), ClockReading{"", "", QColor(c.colour), c.lit}, c.inverted);
        p.end();
        EXPECT_EQ(QColor(image.pixel(100, 24)).name(), QColor(c.fill).name()) << c.colour << " " << c.inverted;
    }
}

}  // namespace
}  // namespace kvn::showctl
