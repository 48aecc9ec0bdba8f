#pragma once
// Where a chart's patches lie in a frozen picture under the four handles, how
// each patch measures, which way round the chart lies and the nudge of the
// handles onto the patch centres. Pure computation on one picture; nothing
// here keeps state, throws or reports a message. GUI thread (the window's
// actions) or any thread.
#include "ui/colourmatch/colour_charts.h"

#include <array>
#include <optional>
#include <vector>

namespace kvn {

// A frozen picture: R'G'B' floats interleaved, rows from the top. Pixel (x, y)
// covers (x, y)..(x + 1, y + 1).
struct ChartPicture {
    int width = 0;
    int height = 0;
    std::vector<float> pixels;  // width * height * 3
};

// A handle position as fractions of the picture's width and height.
using ChartPoint = std::array<double, 2>;
// The four handles in the window's order, not the chart's.
using ChartCorners = std::array<ChartPoint, 4>;

// Which handle holds patch 0 and whether the chart is seen mirrored. As one
// number (the test hook's "orientation"): rotation + 4 when mirrored.
struct ChartOrientation {
    int rotation = 0;  // 0..3
    bool mirrored = false;

    bool operator==(const ChartOrientation&) const = default;
};

struct PatchSample {
    ColourTriple rgb{};     // per-channel median
    double noise = 0;       // largest half distance between the 16th and 84th percentile
    bool excluded = false;  // clipped, or no sample inside the picture
    bool notUniform = false;  // noise above 0.08
    double sizePx = 0;      // the patch's smaller side in pixels at its centre
};

// The projective map from chart coordinates (patch 0's centre (0, 0), patch
// 23's (1, 1)) to picture fractions: a..h of x = (a u + b v + c) / w,
// y = (d u + e v + f) / w, w = g u + h v + 1.
std::array<double, 8> chartHomography(const ChartCorners& corners, const ChartOrientation& orientation);

ChartPoint patchCentre(const ColourChart& chart, const ChartCorners& corners, const ChartOrientation& orientation,
                       int patch);
// The patch's sampling window (the central half of the printed patch),
// clockwise from its corner at the smaller u and v.
std::array<ChartPoint, 4> patchSampleQuad(const ColourChart& chart, const ChartCorners& corners,
                                          const ChartOrientation& orientation, int patch);

// Bilinear R'G'B' at pixel coordinates (x, y); black for an empty picture.
ColourTriple samplePicture(const ChartPicture& picture, double x, double y);

// The 24 patches in patch order.
std::vector<PatchSample> measurePatches(const ChartPicture& picture, const ColourChart& chart,
                                        const ChartCorners& corners, const ChartOrientation& orientation);
// 0 for an excluded patch, 0.25 for one that is not one colour, else 1.
std::vector<double> patchWeights(const std::vector<PatchSample>& samples);
std::vector<ColourTriple> patchColours(const std::vector<PatchSample>& samples);

// How well an affine map of the measured colours reaches the targets: mean
// CIE76 distance, 1e9 for a singular system. `targets` is at least as long.
double affineFitError(const std::vector<ColourTriple>& measured, const std::vector<ColourTriple>& targets);

// Gaussian elimination with partial pivoting on an n x n row-major matrix;
// none when a pivot is below 1e-14.
std::optional<std::vector<double>> solveLinear(std::vector<double> matrix, std::vector<double> rhs, int n);

// The orientation whose affine fit to the chart's references is best; rotation
// 0 unmirrored when none could be judged. `error` receives the winner's error,
// or 1e30.
ChartOrientation findOrientation(const ChartPicture& picture, const ColourChart& chart, const ChartCorners& corners,
                                 double* error = nullptr);

// Moves the handles onto the patch centres (at most 0.35 pitches each) and
// returns the largest movement in pitches; charts under 6 px of pitch are
// left alone.
double refineCorners(const ChartPicture& picture, const ColourChart& chart, ChartCorners& corners,
                     const ChartOrientation& orientation);
// The summed non-uniformity of a 9 x 9 grid over 88 % of every patch.
double patchUniformityCost(const ChartPicture& picture, const ColourChart& chart, const ChartCorners& corners,
                           const ChartOrientation& orientation);

}  // namespace kvn
