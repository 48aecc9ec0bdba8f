#pragma once
// The correction a chart match produces: three per-channel curves on video
// levels, then a 3x3 matrix in linear light. Applied in single precision, as
// the compositor's process program applies the stored record, and written as
// a ".cube" 3D lookup table.
#include "ui/colourmatch/colour_charts.h"

#include <array>
#include <string>

namespace kvn {

inline constexpr int kCurveEntries = 33;  // entry k is the output for input level k / 32

struct ChartCorrection {
    ChartCorrection();  // the identity

    // R'G'B' in, R'G'B' out, each channel 0..1.
    ColourTriple apply(const ColourTriple& rgb) const;

    std::array<std::array<double, 3>, 3> matrix;  // row-major, on linear Rec.709
    std::array<std::array<float, kCurveEntries>, 3> curves;  // R, G, B; may leave 0..1
};

// The whole ".cube" text of `correction` on an n x n x n grid (n >= 2), red
// fastest. A CR or LF in `title` is written as a blank, so that a title never
// adds a line to the table.
std::string writeCube(const ChartCorrection& correction, int n, const std::string& title);

}  // namespace kvn
