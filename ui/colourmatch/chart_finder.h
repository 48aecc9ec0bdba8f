#pragma once
// Finds a chart in a frozen picture without markers: a grid search for
// flat, mutually different patches over five tilts, both grid orientations
// and a range of pitches and aspects on a reduced copy of the picture (with
// summed-area tables), the best grids scored against the chart's references,
// the winner snapped and measured. One synchronous call (the window's GUI
// thread, "Find Chart"); no state.
#include "ui/colourmatch/chart_measurement.h"

namespace kvn {

// True when the chart was found (final score under 15). When a grid could be
// fitted the corners (in the grid's order; find the orientation with
// findOrientation) and `score` are replaced even when the score is too high;
// otherwise both are left untouched.
bool findChart(const ChartPicture& picture, const ColourChart& chart, ChartCorners& corners, double* score = nullptr);

}  // namespace kvn
