#pragma once
// The one court model fly-through calibrations rest on: a FIBA basketball
// court of 28 x 15 m in metres, origin at the centre spot on the floor, x
// along the length (negative towards the left baseline), y across it
// (negative towards the near sideline), z up; left/right and near/far as
// seen from the main camera's sideline. Pure functions, any thread.
#include <QString>

#include <span>
#include <vector>

namespace kvn {

struct CourtPoint {
    double x = 0;
    double y = 0;
    double z = 0;
};

// A named point the operator marks in a camera picture.
struct CourtLandmark {
    QString name;
    double x = 0;
    double y = 0;
    double z = 0;
};

using CourtPolyline = std::vector<CourtPoint>;

constexpr int kCourtLandmarkCount = 43;
constexpr int kCourtArcSteps = 48;         // an arc is sampled with 49 points
constexpr double kCourtNearestDepth = 0.2;  // metres: closer points are not drawn

// The 43 landmarks: the 7 centre ones, then 18 of the left half, then the
// same 18 of the right half. Stored calibrations name landmarks by their
// index here, so the order and count never change.
const std::vector<CourtLandmark>& courtLandmarks();

// The 17 court markings: outline, centre line, centre circle, then per half
// (left, then right) paint, free-throw circle, near and far three-point
// corner lines, three-point arc, rim and backboard outline.
const std::vector<CourtPolyline>& courtLines();

// Appends an arc round (cx, cy) at height z from angle a0 to a1 (radians),
// 49 points including both ends.
void courtArc(std::vector<CourtPolyline>& lines, double cx, double cy, double z, double radius, double a0, double a1);

// A court point in picture pixels; `drawn` is false when it lies closer
// than kCourtNearestDepth in front of the camera (or behind it), or when
// the calibration does not hold 9 K, 9 R and 3 t values (u and v are then
// 0 too; at depth 0 they are 0 as well).
struct CourtProjection {
    double u = 0;
    double v = 0;
    double depth = 0;  // metres along the camera's axis
    bool drawn = false;
};

// Projects with K and R given row by row; K's skew and last row are not used.
CourtProjection projectCourtPoint(std::span<const double> K, std::span<const double> R, std::span<const double> t,
                                  CourtPoint point);

}  // namespace kvn
