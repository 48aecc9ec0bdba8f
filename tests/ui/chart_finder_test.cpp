// The automatic chart finder on painted 1080p pictures.
#include "chart_pictures.h"
#include "ui/colourmatch/chart_finder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace kvn {
namespace {

// The largest distance, in pitches, of a found corner from the nearest true
// corner-patch centre (the finder gives the corners in the grid's order).
double cornerMiss(const test::PaintedChart& painted, const ChartCorners& found)
{
    const double pitch = QLineF(painted.centres[0], painted.centres[1]).length() / (test::classic().columns - 1);
    double worst = 0;
    for (const ChartPoint& f : found) {
        double nearest = 1e30;
        for (const QPointF& c : painted.centres)
            nearest = std::min(nearest, std::hypot(f[0] * painted.picture.width - c.x(), f[1] * painted.picture.height - c.y()));
        worst = std::max(worst, nearest / pitch);
    }
    return worst;
}

TEST(ChartFinder, FindsTurnedAndMirroredChartsIn1080p)
{
    const test::CastCamera camera{{1.1, 1.0, 0.85}, 1.1, 0.03};
    QPolygonF mirrored;
    for (const QPointF& p : test::chartQuad(900, 560, 760, 480, 0.1))
        mirrored << QPointF(1920 - p.x(), p.y());
    struct Case {
        const char* what;
        QPolygonF quad;
        int rotation;  // of the chart as findOrientation reports it on the found corners, -1: any
    } cases[] = {
        {"upright", test::chartQuad(960, 540, 800, 480), 0},
        {"+0.21 rad", test::chartQuad(1000, 520, 760, 460, 0.21), 0},
        {"-0.21 rad", test::chartQuad(900, 560, 760, 460, -0.21), 0},
        {"a quarter turn", test::chartQuad(960, 540, 640, 400, M_PI / 2), -1},
        {"mirrored", mirrored, -1},
    };
    for (const Case& c : cases) {
        const test::PaintedChart painted = test::paintChart(test::classic(), 1920, 1080, c.quad, camera, 0.004, test::busyScene);
        ChartCorners corners{};
        double score = -1;
        ASSERT_TRUE(findChart(painted.picture, test::classic(), corners, &score)) << c.what << ": score " << score;
        EXPECT_LT(score, 5) << c.what;
        EXPECT_LT(cornerMiss(painted, corners), 0.15) << c.what;
        const ChartOrientation o = findOrientation(painted.picture, test::classic(), corners);
        // Wherever the finder started, patch 0's handle is on patch 0's centre.
        const ChartPoint first = corners[std::size_t(o.rotation)];
        EXPECT_LT(std::hypot(first[0] * 1920 - c.quad[0].x(), first[1] * 1080 - c.quad[0].y()), 20) << c.what;
        if (c.rotation >= 0)
            EXPECT_EQ(o.rotation, c.rotation) << c.what;
    }
}

TEST(ChartFinder, GivesUpOnPicturesWithoutAChart)
{
    const ChartCorners start{{{0.1, 0.1}, {0.9, 0.1}, {0.9, 0.9}, {0.1, 0.9}}};

    const ChartPicture flat{640, 360, std::vector<float>(640 * 360 * 3, 0.45f)};
    ChartCorners corners = start;
    double score = -1;
    EXPECT_FALSE(findChart(flat, test::classic(), corners, &score));
    EXPECT_EQ(corners, start) << "a flat picture leaves the handles";
    EXPECT_EQ(score, -1);

    // 31 pixels is too small to search; 32 is searched.
    const test::PaintedChart small = test::paintChart(test::classic(), 31, 31, test::chartQuad(15, 15, 22, 13));
    EXPECT_FALSE(findChart(small.picture, test::classic(), corners, &score));
    EXPECT_EQ(corners, start);

    // A chart whose pitch is under 7 pixels of the reduced picture.
    const test::PaintedChart tiny = test::paintChart(test::classic(), 1920, 1080, test::chartQuad(960, 540, 150, 90));
    EXPECT_FALSE(findChart(tiny.picture, test::classic(), corners, &score));

    // A grid of 24 random greys is a grid, but not this chart.
    std::mt19937 random(5);
    std::uniform_real_distribution<double> level(0.05, 0.95);
    std::vector<double> greys;
    for (int i = 0; i < 24; ++i)
        greys.push_back(level(random));
    int patch = 0;
    const test::Camera greyCamera = [&](const ColourTriple&) {
        const double v = greys[std::size_t(patch++ % 24)];
        return ColourTriple{v, v, v};
    };
    const test::PaintedChart grey = test::paintChart(test::classic(), 640, 360, test::chartQuad(320, 180, 400, 240), greyCamera);
    corners = start;
    EXPECT_FALSE(findChart(grey.picture, test::classic(), corners, &score));
    EXPECT_GE(score, 15);
    EXPECT_NE(corners, start) << "the grid was fitted, so the handles moved";
}

}  // namespace
}  // namespace kvn
