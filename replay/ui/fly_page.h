#pragma once
// The "Fly-throughs" page of the replay settings: the fly-through worker's
// state with Start and the Python package install, the presets table, each
// replay camera's movement and calibration; and the page's decisions as
// pure functions (tested by tables). GUI thread.
#include <QString>

#include <functional>
#include <vector>

class QWidget;

namespace kvn {

struct FlyCalibration;
struct ReplayFly;

// Builds the page over the working copy `fly`; fills `apply` with the
// read-back of the tables into the copy (run while the page exists).
QWidget* buildFlyPage(ReplayFly* fly, QWidget* parentWindow, std::function<void()>* apply);

// The camera numbers 1..16 of a "Cameras" cell, in order with repeats:
// every run of digits is one number, others are dropped.
std::vector<int> parseFlyCameras(const QString& text);
// The horizontal field of view in degrees; 0 below a width of 1.
double flyFieldOfView(const FlyCalibration& camera);
// "<error> px · <fov>° wide" when K holds 9 numbers, else "Not calibrated".
QString flyCalibrationText(const FlyCalibration& camera);
// The calibration table's height for `rows` cameras listed.
int flyCameraTableHeight(int rows);

}  // namespace kvn
