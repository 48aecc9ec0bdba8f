// The calibration window's decisions: which mark a right click removes,
// where the landmark selection moves after a mark, and the note naming the
// worst point of a solve.
#include "replay/ui/calibration_window.h"

#include <gtest/gtest.h>

namespace kvn {
namespace {

TEST(ReplayCalibration, RightClickRemovesWithin30Pixels)
{
    const std::map<int, QPointF> points{{2, {100, 100}}, {5, {200, 100}}};
    EXPECT_EQ(nearestMark(points, {129, 100}), 2);
    EXPECT_EQ(nearestMark(points, {130, 100}), -1);
    EXPECT_EQ(nearestMark(points, {150, 100}), -1);
    EXPECT_EQ(nearestMark({{2, {100, 100}}, {5, {120, 100}}}, {110, 100}), 2);  // a tie: the lower index
}

TEST(ReplayCalibration, SelectionMovesToTheNextUnmarked)
{
    std::map<int, QPointF> points;
    for (int i = 3; i < 43; ++i)
        points[i] = {};
    EXPECT_EQ(nextUnmarked(points, 42, 43), 0);  // wraps round
    EXPECT_EQ(nextUnmarked(points, 0, 43), 1);
    points[0] = points[1] = points[2] = {};
    EXPECT_EQ(nextUnmarked(points, 7, 43), 7);  // every one marked: it stays
}

TEST(ReplayCalibration, WorstPointNote)
{
    const std::map<int, QPointF> points{{0, {}}, {3, {}}, {9, {}}, {20, {}}};
    EXPECT_EQ(worstPointSuffix(points, {0.5, 7.2, 3, 1}), " — check point 4 (7 px off)");
    EXPECT_EQ(worstPointSuffix(points, {0.5, 6, 3, 1}), "");
    EXPECT_EQ(worstPointSuffix(points, {0.5}), "");
    EXPECT_EQ(worstPointSuffix(points, {9, 9, 1, 1, 40}), " — check point 1 (9 px off)");  // ties: the first; extra values unread
}

}  // namespace
}  // namespace kvn
