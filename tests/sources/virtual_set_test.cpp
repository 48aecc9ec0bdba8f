#include "app/module_registry.h"
#include "source_test_support.h"
#include "sources/catalog.h"
#include "sources/source_factory.h"
#include "sources/source_registry.h"
#include "sources/virtual_set.h"

#include <QColor>
#include <gtest/gtest.h>

namespace kvn {

using test::makeInput;
using test::pictureOf;

namespace {

constexpr int W = 1920;
constexpr int H = 1080;

// Colours are compared within a few steps: gradients and blending round.
bool near(QRgb a, QColor b, int tolerance = 3)
{
    return std::abs(qRed(a) - b.red()) <= tolerance && std::abs(qGreen(a) - b.green()) <= tolerance &&
           std::abs(qBlue(a) - b.blue()) <= tolerance;
}

QColor blend(QColor under, QColor over, double opacity)
{
    return QColor::fromRgbF(float(under.redF() + (over.redF() - under.redF()) * opacity),
                            float(under.greenF() + (over.greenF() - under.greenF()) * opacity),
                            float(under.blueF() + (over.blueF() - under.blueF()) * opacity));
}

struct Elements {
    bool desk, stars, circle;
};

Elements elementsOf(const QImage& set, QColor accent)
{
    // The desk covers the floor's middle; a star sits at i = 1; the circle's
    // rim passes through its rightmost point.
    const bool desk = near(set.pixel(W / 2, int(0.85 * H)), accent);
    const bool stars = set.pixel(7919 % W + 1, 104729 % int(0.6 * H) + 1) == qRgb(255, 255, 255);
    const QRgb rim = set.pixel(int(0.68 * W), int(0.82 * H));
    const QRgb beside = set.pixel(int(0.68 * W) - 12, int(0.82 * H));
    const bool circle = qGray(rim) > qGray(beside) + 10;
    return {desk, stars, circle};
}

}  // namespace

TEST(VirtualSet, DrawsWallPanelsScreenAndFloorInTheSetsPalette)
{
    const QImage set = drawVirtualSet("Studio 1", 0, W, H);
    ASSERT_EQ(set.size(), QSize(W, H));
    const QColor top("#0B1F3A"), bottom("#1C4E80"), horizon("#E6EEF5"), accent("#2E8BC0");

    EXPECT_TRUE(near(set.pixel(5, 1), top));                      // wall top, left of the panels
    EXPECT_TRUE(near(set.pixel(5, int(0.62 * H) - 1), bottom));   // wall bottom
    EXPECT_TRUE(near(set.pixel(int(0.06 * W), 2), top));          // above the panels
    // A panel: the accent at a quarter over the wall gradient.
    const int panelY = int(0.3 * H);
    const QColor wallThere = QColor(set.pixel(int(0.045 * W), panelY));
    EXPECT_TRUE(near(set.pixel(int(0.1 * W), panelY), blend(wallThere, accent, 0.25), 4));
    // Screen: black inside, accent outline.
    EXPECT_EQ(set.pixel(int(0.77 * W), int(0.28 * H)), qRgb(0, 0, 0));
    EXPECT_TRUE(near(set.pixel(int(0.62 * W), int(0.28 * H)), accent));
    // Floor: horizon colour at the top, wall-bottom colour at the front.
    EXPECT_TRUE(near(set.pixel(3, int(0.62 * H) + 1), horizon, 6));
    EXPECT_TRUE(near(set.pixel(3, H - 1), bottom, 6));
    // A floor line darkens the floor.
    // (the line k = 1, below the desk)
    const int lineY = int(0.97 * H);
    const double lineX = W / 2 + (0.02 + (0.12 - 0.02) * (lineY + 0.5 - 0.62 * H) / (0.38 * H)) * W;
    EXPECT_LT(qGray(set.pixel(int(lineX), lineY)), qGray(set.pixel(int(lineX) + 20, lineY)));
}

TEST(VirtualSet, EachSetHasItsOwnExtras)
{
    const struct {
        const char* name;
        const char* accent;
        Elements expected;
    } cases[] = {
        {"Studio 1", "#2E8BC0", {true, false, false}},  {"Studio 2", "#D9822B", {true, false, false}},
        {"News Desk", "#C62828", {true, false, false}}, {"Space", "#5A2D82", {false, true, false}},
        {"Loft", "#A67C52", {false, false, false}},     {"Arena", "#2E8B2E", {false, false, true}},
        {"Unknown", "#2E8BC0", {false, false, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage set = drawVirtualSet(c.name, 0, W, H);
        const Elements e = elementsOf(set, QColor(c.accent));
        EXPECT_EQ(e.desk, c.expected.desk);
        EXPECT_EQ(e.stars, c.expected.stars);
        EXPECT_EQ(e.circle, c.expected.circle);
    }
    // An unknown set wears the "Studio 1" palette.
    EXPECT_EQ(drawVirtualSet("Unknown", 0, W, H).pixel(5, 1), drawVirtualSet("Studio 1", 0, W, H).pixel(5, 1));
}

TEST(VirtualSet, CamerasZoomAndShiftAndFoldIntoFourPositions)
{
    const QImage wide = drawVirtualSet("Loft", 0, W, H);
    const QImage close = drawVirtualSet("Loft", 2, W, H);
    EXPECT_NE(wide, close);
    // Camera 1 (zoom 1.25, shift -0.12): the unzoomed point (x, y) lands at
    // W/2 + 1.25 (x - W/2 + 0.03 W), H/2 + 1.25 (y - H/2). The screen's
    // black middle moves accordingly.
    const QImage cam1 = drawVirtualSet("Loft", 1, W, H);
    const double x = 0.77 * W, y = 0.28 * H;
    EXPECT_EQ(cam1.pixel(int(W / 2 + 1.25 * (x - W / 2 + 0.03 * W)), int(H / 2 + 1.25 * (y - H / 2))),
              qRgb(0, 0, 0));

    EXPECT_EQ(drawVirtualSet("Loft", 5, 320, 180), drawVirtualSet("Loft", 1, 320, 180));
    EXPECT_EQ(drawVirtualSet("Loft", -1, 320, 180), drawVirtualSet("Loft", 3, 320, 180));
}

TEST(VirtualSetSource, DrawsTheInputsSetAndRedrawsOnChanges)
{
    InputState input = makeInput("VirtualSet");
    VirtualSetSource source(input);
    std::vector<SourceInfo> reports;
    source.onInfo = [&](const SourceInfo& info) { reports.push_back(info); };
    EXPECT_EQ(source.itemCount(), 4);

    source.start();  // no set named: "Studio 1"
    EXPECT_EQ(source.setName, "Studio 1");
    EXPECT_EQ(pictureOf(source), drawVirtualSet("Studio 1", 0, W, H));
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].width, W);
    EXPECT_EQ(reports[0].height, H);
    EXPECT_EQ(reports[0].interlaced, false);
    EXPECT_EQ(reports[0].hasAudio, false);

    input.source.virtualSet = "Space";
    source.apply(input);
    source.apply(input);  // same name: no redraw
    EXPECT_EQ(source.feed->serial.load(), 2);
    EXPECT_EQ(pictureOf(source), drawVirtualSet("Space", 0, W, H));

    source.selectIndex(5);
    EXPECT_EQ(pictureOf(source), drawVirtualSet("Space", 1, W, H));
    EXPECT_EQ(source.feed->serial.load(), 3);
}

TEST(VirtualSetSource, StartsWithTheSetItsInputNames)
{
    InputState input = makeInput("VirtualSet", "set-in-show");
    input.source.virtualSet = "Arena";
    VirtualSetSource source(input);
    source.start();
    EXPECT_EQ(source.setName, "Arena");
    EXPECT_EQ(pictureOf(source), drawVirtualSet("Arena", 0, W, H));
}

// The kind makes its source before any module starts (the engine makes the
// sources of a loaded show first); the module adds the selection's sets.
TEST(VirtualSetModule, TheKindNeedsNoModuleAndTheModuleOffersTheSets)
{
    InputState input = makeInput("VirtualSet");
    input.source.virtualSet = "Loft";
    const auto source = makeSource(input);
    ASSERT_NE(dynamic_cast<VirtualSetSource*>(source.get()), nullptr);

    const auto& modules = moduleList();
    const auto entry = std::find_if(modules.begin(), modules.end(),
                                    [](const ModuleEntry& m) { return m.name == "virtualset"; });
    ASSERT_NE(entry, modules.end());
    EXPECT_EQ(entry->priority, 54);
    entry->init(programContext());
    ASSERT_TRUE(Catalog::instance().virtualSetsHook);
    const auto sets = Catalog::instance().virtualSetsHook();
    ASSERT_EQ(sets.size(), 6u);
    for (std::size_t i = 0; i < sets.size(); ++i) {
        EXPECT_EQ(sets[i].id, virtualSetNames()[i]);
        EXPECT_EQ(sets[i].name, virtualSetNames()[i]);
        EXPECT_EQ(sets[i].category, "Virtual Sets");
        EXPECT_EQ(sets[i].preview, drawVirtualSet(sets[i].name, 0, 320, 180));
    }
    EXPECT_EQ(virtualSetNames(),
              (std::vector<std::string>{"Studio 1", "Studio 2", "News Desk", "Space", "Loft", "Arena"}));
}

}  // namespace kvn
