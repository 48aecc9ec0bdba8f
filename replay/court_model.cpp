// The court's dimensions, landmarks and markings as tables.
#include "replay/court_model.h"

#include <cmath>
#include <numbers>

namespace kvn {

namespace {

// Metres; s = -1 for the left half, +1 for the right one.
constexpr double kBaseline = 14;
constexpr double kSideline = 7.5;
constexpr double kCircleRadius = 1.8;
constexpr double kPaintHalfWidth = 2.45;
constexpr double kFreeThrowLine = 8.2;
// The corner line runs 0.9 m inside the sideline (7.5 - 6.6).
constexpr double kCornerLineY = 6.6;
// Where the corner line meets the three-point circle: at y = 6.6 the circle of radius 6.75 lies
// sqrt(6.75² - 6.6²) = 1.415 from the basket, and 12.425 - 1.415 = 11.01. It has to follow any
// change of the basket, the radius or the corner line, or the arc and the straight parts no longer
// join.
constexpr double kCornerLineEnd = 11.01;
constexpr double kThreePointRadius = 6.75;
// The arc's point nearest the centre line, kBasket - kThreePointRadius = 12.425 - 6.75; it is
// written out, so it does not follow those two by itself.
constexpr double kThreePointTop = 5.675;
constexpr double kBasket = 12.425;
constexpr double kRimHeight = 3.05;
constexpr double kRimRadius = 0.225;
constexpr double kBackboard = 12.8;
constexpr double kBoardHalfWidth = 0.9;
constexpr double kBoardBottom = 2.9;
constexpr double kBoardTop = 3.95;

struct CentreRow {
    const char* name;
    double x, y, z;
};

// The row order gives landmarks 0 to 6.
constexpr CentreRow kCentre[] = {
    {"Centre spot", 0, 0, 0},
    {"Centre line × near sideline", 0, -kSideline, 0},
    {"Centre line × far sideline", 0, kSideline, 0},
    {"Centre circle · left", -kCircleRadius, 0, 0},
    {"Centre circle · right", kCircleRadius, 0, 0},
    {"Centre circle · near", 0, -kCircleRadius, 0},
    {"Centre circle · far", 0, kCircleRadius, 0},
};

// x is given for the right half and mirrored for the left one.
struct HalfRow {
    const char* suffix;
    double x, y, z;
};

// Row r of this table becomes landmark 7 + r on the left and 25 + r on the right: the rim centre
// is row 13, so 20 and 38. A row put in between would shift the index of every later landmark.
constexpr HalfRow kHalf[] = {
    {" corner · near", kBaseline, -kSideline, 0},
    {" corner · far", kBaseline, kSideline, 0},
    {" paint × baseline · near", kBaseline, -kPaintHalfWidth, 0},
    {" paint × baseline · far", kBaseline, kPaintHalfWidth, 0},
    {" free-throw line · near end", kFreeThrowLine, -kPaintHalfWidth, 0},
    {" free-throw line · far end", kFreeThrowLine, kPaintHalfWidth, 0},
    {" free-throw line · centre", kFreeThrowLine, 0, 0},
    {" free-throw circle · top", kFreeThrowLine - kCircleRadius, 0, 0},
    {" 3-point line × baseline · near", kBaseline, -kCornerLineY, 0},
    {" 3-point line × baseline · far", kBaseline, kCornerLineY, 0},
    {" 3-point arc start · near", kCornerLineEnd, -kCornerLineY, 0},
    {" 3-point arc start · far", kCornerLineEnd, kCornerLineY, 0},
    {" 3-point arc · top", kThreePointTop, 0, 0},
    {" rim centre (3.05 m)", kBasket, 0, kRimHeight},
    {" backboard · bottom near", kBackboard, -kBoardHalfWidth, kBoardBottom},
    {" backboard · bottom far", kBackboard, kBoardHalfWidth, kBoardBottom},
    {" backboard · top near", kBackboard, -kBoardHalfWidth, kBoardTop},
    {" backboard · top far", kBackboard, kBoardHalfWidth, kBoardTop},
};

// The factor s is applied to x alone; y keeps its sign, so "near" is the same sideline on both
// halves.
struct Side {
    const char* word;
    double s;
};
// Left comes first: both the landmark indices and the order of the markings follow this table.
constexpr Side kSides[] = {{"Left", -1}, {"Right", 1}};

std::vector<CourtLandmark> makeLandmarks()
{
    std::vector<CourtLandmark> marks;
    for (const CentreRow& row : kCentre)
        marks.push_back({QString::fromUtf8(row.name), row.x, row.y, row.z});
    for (const Side& side : kSides)
        for (const HalfRow& row : kHalf)
            marks.push_back({QString::fromUtf8(side.word) + QString::fromUtf8(row.suffix), row.x * side.s, row.y, row.z});
    return marks;
}

// Joins the points in the order given, at z = 0, and does not close the line: a closed shape
// repeats its first point.
CourtPolyline floorLine(std::initializer_list<std::pair<double, double>> points)
{
    CourtPolyline line;
    for (const auto& [x, y] : points)
        line.push_back({x, y, 0});
    return line;
}

std::vector<CourtPolyline> makeLines()
{
    constexpr double kTurn = 2 * std::numbers::pi;
    std::vector<CourtPolyline> lines;
    lines.push_back(floorLine({{-kBaseline, -kSideline},
                               {kBaseline, -kSideline},
                               {kBaseline, kSideline},
                               {-kBaseline, kSideline},
                               {-kBaseline, -kSideline}}));
    lines.push_back(floorLine({{0, -kSideline}, {0, kSideline}}));
    courtArc(lines, 0, 0, 0, kCircleRadius, 0, kTurn);
    // The direction from the right basket to its far arc start (about 102.1 degrees).
    const double a0 = std::atan2(kCornerLineY, kCornerLineEnd - kBasket);
    for (const Side& side : kSides) {
        const double s = side.s;
        // Three sides only: the fourth lies on the baseline, which the outline already draws.
        lines.push_back(floorLine({{kBaseline * s, -kPaintHalfWidth},
                                   {kFreeThrowLine * s, -kPaintHalfWidth},
                                   {kFreeThrowLine * s, kPaintHalfWidth},
                                   {kBaseline * s, kPaintHalfWidth}}));
        courtArc(lines, kFreeThrowLine * s, 0, 0, kCircleRadius, 0, kTurn);
        lines.push_back(floorLine({{kBaseline * s, -kCornerLineY}, {kCornerLineEnd * s, -kCornerLineY}}));
        lines.push_back(floorLine({{kBaseline * s, kCornerLineY}, {kCornerLineEnd * s, kCornerLineY}}));
        // Both arcs pass through the point nearest the centre line. On the left that is angle 0,
        // so the arc runs from about -77.9 to 77.9 degrees; on the right it is 180, so it runs
        // from about 102.1 to 257.9.
        if (s < 0)
            courtArc(lines, kBasket * s, 0, 0, kThreePointRadius, -(std::numbers::pi - a0), std::numbers::pi - a0);
        else
            courtArc(lines, kBasket * s, 0, 0, kThreePointRadius, a0, kTurn - a0);
        courtArc(lines, kBasket * s, 0, kRimHeight, kRimRadius, 0, kTurn);
        const double x = kBackboard * s;
        lines.push_back({{x, -kBoardHalfWidth, kBoardBottom},
                         {x, kBoardHalfWidth, kBoardBottom},
                         {x, kBoardHalfWidth, kBoardTop},
                         {x, -kBoardHalfWidth, kBoardTop},
                         {x, -kBoardHalfWidth, kBoardBottom}});
    }
    return lines;
}

}  // namespace

const std::vector<CourtLandmark>& courtLandmarks()
{
    // Built on the first call; the language makes that initialisation safe between threads, and
    // the reference stays good until the program ends.
    static const std::vector<CourtLandmark> marks = makeLandmarks();
    return marks;
}

const std::vector<CourtPolyline>& courtLines()
{
    static const std::vector<CourtPolyline> lines = makeLines();
    return lines;
}

void courtArc(std::vector<CourtPolyline>& lines, double cx, double cy, double z, double radius, double a0, double a1)
{
    CourtPolyline arc;
    arc.reserve(kCourtArcSteps + 1);
    for (int i = 0; i <= kCourtArcSteps; ++i) {
        // A full circle advances 7.5 degrees a step and its last point falls back on the first,
        // which closes the line. With a1 below a0 the arc runs the other way round.
        const double a = a0 + i * (a1 - a0) / kCourtArcSteps;
        arc.push_back({cx + radius * std::cos(a), cy + radius * std::sin(a), z});
    }
    lines.push_back(std::move(arc));
}

// Turns the point into camera coordinates with R * p + t, then divides by depth and applies focal
// length and principal point. For example 1 m to the side at 10 m depth, with K[0] = 1000 and K[2]
// = 960, gives u = 1060.
CourtProjection projectCourtPoint(std::span<const double> K, std::span<const double> R, std::span<const double> t,
                                  CourtPoint p)
{
    // The indexing below is unchecked, so a calibration of another size must stop here.
    if (K.size() != 9 || R.size() != 9 || t.size() != 3)
        return {};
    const double cx = R[0] * p.x + R[1] * p.y + R[2] * p.z + t[0];
    const double cy = R[3] * p.x + R[4] * p.y + R[5] * p.z + t[1];
    const double depth = R[6] * p.x + R[7] * p.y + R[8] * p.z + t[2];
    if (depth == 0 || !std::isfinite(depth))
        return {.depth = depth};
    // A point behind the camera still gets numbers for u and v, mirrored ones, so a caller has to
    // look at `drawn` before using them.
    return {cx * K[0] / depth + K[2], cy * K[4] / depth + K[5], depth, depth >= kCourtNearestDepth};
}

}  // namespace kvn
