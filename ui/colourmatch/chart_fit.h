#pragma once
// The correction fit of a chart match: per-channel tone curves in linear light
// (gain, exponent, a shared tone curve, black offset, a linear toe and a
// highlight shoulder) followed by a 3x3 matrix whose rows sum to one, fitted
// in CIELAB by a bounded Levenberg-Marquardt fit with robust re-weighting.
// Synchronous in the caller's thread (the window's GUI thread); keeps no state
// and never throws: failures are results with `ok` false and a `message`.
#include "ui/colourmatch/chart_correction.h"
#include "ui/colourmatch/colour_charts.h"

#include <array>
#include <string>
#include <vector>

namespace kvn {

struct ChartMatchOptions {
    bool correctExposure = true;  // off: the targets are first brought to this input's own grey
    bool matchToInput = false;    // the targets are another input's kept patches (black ones left out too)
};

struct ChartMatch {
    bool ok = false;
    std::string message;  // for the operator, also when `ok`
    ChartCorrection correction;
    std::vector<ColourTriple> targets;  // the 24 targets as used, after exposure scaling
    std::vector<ColourTriple> corrected;
    std::vector<double> deltaEBefore;
    std::vector<double> deltaEAfter;
    std::vector<bool> used;
    double meanBefore = 0;  // CIEDE2000 over the used patches
    double meanAfter = 0;
    double maxAfter = 0;
    double noiseGain = 1;      // the largest Euclidean norm of a matrix row
    double maxSlope = 1;       // the steepest curve segment below the shoulders
    double exposureStops = 0;  // at the grey patch nearest 18 % luminance
    std::array<bool, 3> whiteKept{};
};

// `measured` and `targets` are R'G'B' in patch order; `weights` (one per
// patch, 0 leaves a patch out) as patchWeights gives them. A measured colour
// or target that is not finite counts as left out.
ChartMatch fitChartMatch(const ColourChart& chart, const std::vector<ColourTriple>& measured,
                         const std::vector<ColourTriple>& targets, const std::vector<double>& weights,
                         const ChartMatchOptions& options);

// CIEDE2000 of two CIELAB triples (kL = kC = kH = 1).
double deltaE2000(const ColourTriple& lab1, const ColourTriple& lab2);

}  // namespace kvn
