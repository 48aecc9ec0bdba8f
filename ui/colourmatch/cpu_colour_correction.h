#pragma once
// An input's whole colour correction (its stored chart match, then lift,
// gamma, gain, hue and saturation) applied to one R'G'B' triple on the
// processor, agreeing with the compositor's process program. Pure functions.
#include "ui/colourmatch/chart_correction.h"
#include "ui/colourmatch/colour_charts.h"

namespace kvn {

struct ColourCorrection;
struct ColourMatch;

// The stored record as a correction: a `matrix` of exactly 9 values and
// `curves` of exactly 99 (red, green, blue) replace the identity; a list of
// any other length leaves that part at the identity.
ChartCorrection chartCorrectionOf(const ColourMatch& match);

// The corrected colour, each channel 0..1; the input unchanged when the
// correction is off.
ColourTriple applyColourCorrection(const ColourCorrection& correction, const ColourTriple& rgb);

}  // namespace kvn
