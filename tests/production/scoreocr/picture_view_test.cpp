// The region picture: gestures on a 488 x 278 view, whose 16:9 frame
// (no picture) is 480 x 270 at (4, 4), so a fraction f of the width is
// at 4 + 480 f.
#include "production/scoreocr/picture_view.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

namespace kvn::ocr {
namespace {

// Sends mouse and key events to a PictureView and compares what its callbacks report with the
// expected fractions of the picture. SetUp fixes the view size and connects the callbacks to the
// recording fields, drag plays a whole press, move and release, and the tests then look at the
// recorders or at the view itself. Regions, selection and recorded values last through a test, so
// later gestures build on earlier ones. The closing test needs no view and checks how unitRect
// limits stored fractions.
class PictureViewGestures : public ::testing::Test {
protected:
    void SetUp() override
    {
        view.resize(488, 278);
        view.onSelect = [this](const std::string& id) { selected.push_back(id); };
        view.onDrawn = [this](QRectF r) { drawn = r; };
        view.onMoved = [this](const std::string& id, QRectF r) { moved = {id, r}; };
        view.onDelete = [this](const std::string& id) { deleted = id; };
    }
    // Rounds to whole pixels: at(0.5, 0.5) is (244, 139).
    static QPoint at(double fx, double fy) { return QPoint(int(std::lround(4 + 480 * fx)), int(std::lround(4 + 270 * fy))); }
    void drag(QPoint from, QPoint to)
    {
        QTest::mousePress(&view, Qt::LeftButton, {}, from);
        // No button causes a move, so the held left button goes into the buttons argument. Without
        // it the event would look like hovering.
        QMouseEvent move(QEvent::MouseMove, QPointF(to), view.mapToGlobal(QPointF(to)), Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(&view, &move);
        QTest::mouseRelease(&view, Qt::LeftButton, {}, to);
    }
    // Regions added later lie above earlier ones.
    void addRegion(const std::string& id, QRectF rect) { view.regions.push_back({id, {}, {}, rect, 0, {}}); }

    PictureView view;
    // Keeps every selection in order, so a repeated report shows up. The other recorders hold the
    // latest report only.
    std::vector<std::string> selected;
    std::optional<QRectF> drawn;
    std::optional<std::pair<std::string, QRectF>> moved;
    std::string deleted;
};

// Rounding a point can shift it by half a pixel, about 0.001 of the width or 0.002 of the height.
// A size can carry the error of two corners, which still fits within 0.005.
void expectNearRect(QRectF got, QRectF want)
{
    EXPECT_NEAR(got.x(), want.x(), 0.005);
    EXPECT_NEAR(got.y(), want.y(), 0.005);
    EXPECT_NEAR(got.width(), want.width(), 0.005);
    EXPECT_NEAR(got.height(), want.height(), 0.005);
}

TEST_F(PictureViewGestures, DrawingReportsTheNormalisedRectangleAndClampsToThePicture)
{
    // Drawn from the bottom right to the top left, yet reported with a positive size: 0.6 - 0.2 =
    // 0.4 and 0.7 - 0.3 = 0.4.
    drag(at(0.6, 0.7), at(0.2, 0.3));
    ASSERT_TRUE(drawn);
    expectNearRect(*drawn, QRectF(0.2, 0.3, 0.4, 0.4));
    // A press in the margin starts at the picture's edge.
    drag(QPoint(1, 1), at(0.5, 0.5));
    expectNearRect(*drawn, QRectF(0, 0, 0.5, 0.5));
    EXPECT_TRUE(selected.empty());
}

TEST_F(PictureViewGestures, ClicksAndTinyGesturesReportNothing)
{
    addRegion("a", QRectF(0.1, 0.1, 0.5, 0.5));
    drag(at(0.8, 0.8), at(0.8, 0.8));  // a click on the empty picture
    drag(at(0.805, 0.8), at(0.81, 0.81));  // under 6 x 6 pixels
    EXPECT_FALSE(drawn);
    // The press selects the region even though no move is reported.
    drag(at(0.3, 0.3), at(0.3, 0.3));  // a move that ends where it began
    EXPECT_FALSE(moved);
    EXPECT_EQ(selected, std::vector<std::string>{"a"});
    EXPECT_EQ(view.dragMode, PictureView::None);
}

TEST_F(PictureViewGestures, OverlapSelectsTheTopRegionButAHandleWins)
{
    addRegion("under", QRectF(0.1, 0.1, 0.4, 0.4));
    addRegion("over", QRectF(0.3, 0.3, 0.4, 0.4));
    // The point lies in both regions, as one covers 0.1 to 0.5 and the other 0.3 to 0.7.
    QTest::mousePress(&view, Qt::LeftButton, {}, at(0.4, 0.4));
    QTest::mouseRelease(&view, Qt::LeftButton, {}, at(0.4, 0.4));
    EXPECT_EQ(view.selectedId, "over");
    // The bottom-right handle of "under" lies inside "over": selected, it resizes.
    view.selectedId = "under";
    drag(at(0.5, 0.5), at(0.6, 0.6));
    ASSERT_TRUE(moved);
    EXPECT_EQ(moved->first, "under");
    expectNearRect(moved->second, QRectF(0.1, 0.1, 0.5, 0.5));
}

TEST_F(PictureViewGestures, MovesKeepTheSizeAtAnEdgeAndHandlesFlip)
{
    addRegion("a", QRectF(0.5, 0.5, 0.2, 0.2));
    // The pointer travels by 0.35 and -0.4. The left edge would reach 0.85 but stops at 1 - 0.2 =
    // 0.8, so the width is kept; the top goes from 0.5 to 0.1.
    drag(at(0.6, 0.6), at(0.95, 0.2));
    ASSERT_TRUE(moved);
    expectNearRect(moved->second, QRectF(0.8, 0.1, 0.2, 0.2));
    expectNearRect(view.regions[0].rect, QRectF(0.8, 0.1, 0.2, 0.2));  // kept until the refresh
    // The top-left handle dragged past the bottom-right corner flips the rectangle.
    drag(at(0.8, 0.1), at(0.9, 0.6));
    // The corner at (1.0, 0.3) stays fixed while the other goes to (0.9, 0.6). The region is still
    // selected from the first drag, which makes its handles active.
    expectNearRect(moved->second, QRectF(0.9, 0.3, 0.1, 0.3));
}

TEST_F(PictureViewGestures, DeleteAsksOnlyWithASelection)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    QApplication::sendEvent(&view, &press);
    // A new event starts out accepted, so false shows that the view ignored the key, which lets Qt
    // offer it to a parent widget.
    EXPECT_FALSE(press.isAccepted());
    EXPECT_TRUE(deleted.empty());
    view.selectedId = "a";
    QKeyEvent backspace(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
    QApplication::sendEvent(&view, &backspace);
    EXPECT_EQ(deleted, "a");
}

TEST(UnitRect, StoredFractionsBecomeSafe)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double x, y, w, h;
        QRectF want;
    };
    // Each start is limited to 0 to 1 and each size to what is left: 0.9 with a width of 0.5 keeps
    // 0.1. NaN takes the defaults, and a negative size becomes 0, with no minimum of one pixel.
    const Case cases[] = {
        {0.1, 0.2, 0.3, 0.4, QRectF(0.1, 0.2, 0.3, 0.4)},
        {nan, nan, nan, nan, QRectF(0.4, 0.4, 0.2, 0.1)},
        {1e300, -1e300, 1e300, 1e300, QRectF(1, 0, 0, 1)},
        {0.9, 0.9, 0.5, inf, QRectF(0.9, 0.9, 0.1, 0.1)},
        {-0.5, 0.5, -1, 0.2, QRectF(0, 0.5, 0, 0.2)},
    };
    for (const Case& c : cases) {
        // Failures are raised inside expectNearRect, so the trace is what names the case.
        SCOPED_TRACE(testing::Message() << c.x << " " << c.y << " " << c.w << " " << c.h);
        expectNearRect(unitRect(c.x, c.y, c.w, c.h), c.want);
    }
}

}  // namespace
}  // namespace kvn::ocr
