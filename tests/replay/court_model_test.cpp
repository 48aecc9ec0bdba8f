// The court model: its landmark table, its markings, and the projection of
// court points into a calibrated camera's picture.
#include "model/replay_source.h"
#include "replay/court_model.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <numbers>

namespace kvn {
namespace {

// A camera 9 m in front of the near sideline, 6 m up, looking at the
// centre spot: its rotation written out from the viewing direction, so
// that the expected pixels come from the full 3 x 4 camera matrix.
struct Camera {
    std::vector<double> K{1400, 0, 960, 0, 1400, 540, 0, 0, 1};
    std::vector<double> R;
    std::vector<double> t;
};

Camera sidelineCamera()
{
    const double centre[3] = {0, -16.5, 6};
    double forward[3] = {-centre[0], -centre[1], -centre[2]};
    const double n = std::hypot(forward[0], forward[1], forward[2]);
    for (double& f : forward)
        f /= n;
    // right = forward x up (up = +z), then down = forward x right.
    double right[3] = {forward[1], -forward[0], 0};
    const double rn = std::hypot(right[0], right[1]);
    for (double& r : right)
        r /= rn;
    const double down[3] = {forward[1] * right[2] - forward[2] * right[1], forward[2] * right[0] - forward[0] * right[2],
                            forward[0] * right[1] - forward[1] * right[0]};
    Camera camera;
    camera.R = {right[0], right[1], right[2], down[0], down[1], down[2], forward[0], forward[1], forward[2]};
    for (int row = 0; row < 3; ++row)
        camera.t.push_back(-(camera.R[row * 3] * centre[0] + camera.R[row * 3 + 1] * centre[1] +
                             camera.R[row * 3 + 2] * centre[2]));
    return camera;
}

// The pixel through P = K [R | t] in homogeneous coordinates.
std::pair<double, double> throughMatrix(const Camera& c, const CourtLandmark& m)
{
    double P[3][4];
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j)
            P[i][j] = c.K[i * 3] * c.R[j] + c.K[i * 3 + 1] * c.R[3 + j] + c.K[i * 3 + 2] * c.R[6 + j];
        P[i][3] = c.K[i * 3] * c.t[0] + c.K[i * 3 + 1] * c.t[1] + c.K[i * 3 + 2] * c.t[2];
    }
    double h[3];
    for (int i = 0; i < 3; ++i)
        h[i] = P[i][0] * m.x + P[i][1] * m.y + P[i][2] * m.z + P[i][3];
    return {h[0] / h[2], h[1] / h[2]};
}

TEST(CourtModel, LandmarkTableKeepsItsIndexes)
{
    const auto& marks = courtLandmarks();
    ASSERT_EQ(marks.size(), 43u);
    struct Row {
        int index;
        QString name;
        double x, y, z;
    };
    const Row rows[] = {
        {0, QStringLiteral("Centre spot"), 0, 0, 0},
        {2, QStringLiteral("Centre line × far sideline"), 0, 7.5, 0},
        {7, QStringLiteral("Left corner · near"), -14, -7.5, 0},
        {19, QStringLiteral("Left 3-point arc · top"), -5.675, 0, 0},
        {20, QStringLiteral("Left rim centre (3.05 m)"), -12.425, 0, 3.05},
        {31, QStringLiteral("Right free-throw line · centre"), 8.2, 0, 0},
        {32, QStringLiteral("Right free-throw circle · top"), 6.4, 0, 0},
        {42, QStringLiteral("Right backboard · top far"), 12.8, 0.9, 3.95},
    };
    for (const Row& row : rows) {
        const CourtLandmark& m = marks[row.index];
        EXPECT_EQ(m.name, row.name) << row.index;
        EXPECT_DOUBLE_EQ(m.x, row.x) << row.index;
        EXPECT_DOUBLE_EQ(m.y, row.y) << row.index;
        EXPECT_DOUBLE_EQ(m.z, row.z) << row.index;
    }
    // The halves mirror each other in x alone.
    for (int k = 0; k < 18; ++k) {
        const CourtLandmark& left = marks[7 + k];
        const CourtLandmark& right = marks[25 + k];
        EXPECT_TRUE(left.name.startsWith(QStringLiteral("Left "))) << k;
        EXPECT_EQ(left.name.mid(4), right.name.mid(5)) << k;
        EXPECT_DOUBLE_EQ(left.x, -right.x) << k;
        EXPECT_DOUBLE_EQ(left.y, right.y) << k;
        EXPECT_DOUBLE_EQ(left.z, right.z) << k;
    }
}

TEST(CourtModel, LinesLieOnTheCourt)
{
    const auto& lines = courtLines();
    ASSERT_EQ(lines.size(), 17u);
    const std::size_t arcs[] = {2, 4, 7, 8, 11, 14, 15};  // circles and arcs
    for (std::size_t i : arcs)
        EXPECT_EQ(lines[i].size(), 49u) << i;
    for (std::size_t i = 0; i < lines.size(); ++i)
        for (const CourtPoint& p : lines[i]) {
            EXPECT_LE(std::abs(p.x), 14 + 1e-9) << i;
            EXPECT_LE(std::abs(p.y), 7.5 + 1e-9) << i;
            const bool board = std::abs(std::abs(p.x) - 12.8) < 1e-9 && p.z >= 2.9 && p.z <= 3.95;
            EXPECT_TRUE(p.z == 0 || p.z == 3.05 || board) << i;
        }
    // The outline is the frame itself.
    const CourtPolyline& outline = lines[0];
    ASSERT_EQ(outline.size(), 5u);
    EXPECT_DOUBLE_EQ(outline[0].x, -14);
    EXPECT_DOUBLE_EQ(outline[0].y, -7.5);
    EXPECT_DOUBLE_EQ(outline[2].x, 14);
    EXPECT_DOUBLE_EQ(outline[2].y, 7.5);
    EXPECT_DOUBLE_EQ(outline[4].x, outline[0].x);
    // Full circles close; the three-point arcs run from one corner line to
    // the other through the arc top (the court's figures meet to 0.1 mm).
    EXPECT_NEAR(lines[2].back().x, lines[2].front().x, 1e-9);
    EXPECT_NEAR(lines[2].back().y, lines[2].front().y, 1e-9);
    struct Arc {
        std::size_t line;
        double startY, endY, x;
    };
    for (const Arc& arc : {Arc{7, -6.6, 6.6, -1}, Arc{14, 6.6, -6.6, 1}}) {
        const CourtPolyline& l = lines[arc.line];
        EXPECT_NEAR(l.front().x, 11.01 * arc.x, 1e-4) << arc.line;
        EXPECT_NEAR(l.front().y, arc.startY, 1e-4) << arc.line;
        EXPECT_NEAR(l[24].x, 5.675 * arc.x, 1e-9) << arc.line;
        EXPECT_NEAR(l[24].y, 0, 1e-9) << arc.line;
        EXPECT_NEAR(l.back().x, 11.01 * arc.x, 1e-4) << arc.line;
        EXPECT_NEAR(l.back().y, arc.endY, 1e-4) << arc.line;
    }
    // The rims hang at 3.05 m round the baskets.
    for (const CourtPoint& p : lines[8]) {
        EXPECT_NEAR(std::hypot(p.x + 12.425, p.y), 0.225, 1e-9);
        EXPECT_DOUBLE_EQ(p.z, 3.05);
    }
    EXPECT_DOUBLE_EQ(lines[16][2].z, 3.95) << "the right backboard's top";
}

TEST(CourtModel, ArcIsSampledInEqualSteps)
{
    std::vector<CourtPolyline> lines;
    courtArc(lines, 1, 2, 0.5, 2, 0, std::numbers::pi);
    ASSERT_EQ(lines.size(), 1u);
    ASSERT_EQ(lines[0].size(), 49u);
    EXPECT_NEAR(lines[0][0].x, 3, 1e-12);
    EXPECT_NEAR(lines[0][24].x, 1, 1e-12);
    EXPECT_NEAR(lines[0][24].y, 4, 1e-12);
    EXPECT_NEAR(lines[0][48].x, -1, 1e-12);
    EXPECT_DOUBLE_EQ(lines[0][10].z, 0.5);
}

TEST(CourtModel, EveryLandmarkProjectsToItsPixel)
{
    // The straight-down camera of the documentation: u = 1000 X / (10 + Z) + 960.
    const std::vector<double> K{1000, 0, 960, 0, 1000, 540, 0, 0, 1};
    const std::vector<double> I{1, 0, 0, 0, 1, 0, 0, 0, 1};
    const std::vector<double> t{0, 0, 10};
    for (const CourtLandmark& m : courtLandmarks()) {
        const CourtProjection p = projectCourtPoint(K, I, t, {m.x, m.y, m.z});
        ASSERT_TRUE(p.drawn) << m.name.toStdString();
        EXPECT_NEAR(p.u, 1000 * m.x / (10 + m.z) + 960, 0.01) << m.name.toStdString();
        EXPECT_NEAR(p.v, 1000 * m.y / (10 + m.z) + 540, 0.01) << m.name.toStdString();
        EXPECT_DOUBLE_EQ(p.depth, 10 + m.z);
    }
    const CourtProjection one = projectCourtPoint(K, I, t, {1, 0, 0});
    EXPECT_NEAR(one.u, 1060, 1e-9);
    EXPECT_NEAR(one.v, 540, 1e-9);

    const Camera camera = sidelineCamera();
    for (const CourtLandmark& m : courtLandmarks()) {
        const CourtProjection p = projectCourtPoint(camera.K, camera.R, camera.t, {m.x, m.y, m.z});
        const auto [u, v] = throughMatrix(camera, m);
        ASSERT_TRUE(p.drawn) << m.name.toStdString();
        EXPECT_NEAR(p.u, u, 0.01) << m.name.toStdString();
        EXPECT_NEAR(p.v, v, 0.01) << m.name.toStdString();
    }
    // The centre spot lies on the optical axis of a camera aimed at it.
    const CourtProjection spot = projectCourtPoint(camera.K, camera.R, camera.t, {0, 0, 0});
    EXPECT_NEAR(spot.u, 960, 1e-9);
    EXPECT_NEAR(spot.v, 540, 1e-9);
}

TEST(CourtModel, PointsTooCloseOrMalformedCalibrationsAreNotDrawn)
{
    const std::vector<double> K{1000, 0, 960, 0, 1000, 540, 0, 0, 1};
    const std::vector<double> I{1, 0, 0, 0, 1, 0, 0, 0, 1};
    EXPECT_FALSE(projectCourtPoint(K, I, std::vector<double>{0, 0, 0.1}, {5, 3, 0}).drawn);
    EXPECT_FALSE(projectCourtPoint(K, I, std::vector<double>{0, 0, -4}, {5, 3, 0}).drawn);
    EXPECT_FALSE(projectCourtPoint(K, I, std::vector<double>{0, 0, 0}, {5, 3, 0}).drawn);
    EXPECT_TRUE(projectCourtPoint(K, I, std::vector<double>{0, 0, 0.2}, {5, 3, 0}).drawn);
    EXPECT_FALSE(projectCourtPoint(std::vector<double>(8, 1.0), I, std::vector<double>{0, 0, 10}, {}).drawn);
    EXPECT_FALSE(projectCourtPoint(K, I, std::vector<double>{0, 10}, {}).drawn);
}

TEST(CourtModel, LandmarksRoundTripThroughAStoredCalibration)
{
    const Camera camera = sidelineCamera();
    FlyCalibration stored;
    stored.camera = 2;
    stored.K = camera.K;
    stored.R = camera.R;
    stored.t = camera.t;
    stored.width = 1920;
    stored.height = 1080;
    stored.error = 0.3;
    const auto& marks = courtLandmarks();
    for (int i = int(marks.size()) - 1; i >= 0; --i) {  // any order: the index names the landmark
        const auto [u, v] = throughMatrix(camera, marks[i]);
        stored.points.insert(stored.points.end(), {double(i), u, v});
    }
    const FlyCalibration read = nlohmann::json::parse(nlohmann::json(stored).dump()).get<FlyCalibration>();
    EXPECT_EQ(read, stored);
    ASSERT_EQ(read.points.size(), 3 * marks.size());
    for (std::size_t n = 0; n < read.points.size(); n += 3) {
        const int index = int(read.points[n]);
        ASSERT_GE(index, 0);
        ASSERT_LT(index, kCourtLandmarkCount);
        const CourtLandmark& m = marks[index];
        const CourtProjection p = projectCourtPoint(read.K, read.R, read.t, {m.x, m.y, m.z});
        EXPECT_NEAR(p.u, read.points[n + 1], 0.01) << m.name.toStdString();
        EXPECT_NEAR(p.v, read.points[n + 2], 0.01) << m.name.toStdString();
    }
}

}  // namespace
}  // namespace kvn
