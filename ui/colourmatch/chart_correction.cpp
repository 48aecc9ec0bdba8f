/*
 * Evaluates a chart correction for one colour and tabulates it as cube text. A colour passes
 * through its channel's curve, is decoded to linear light, mixed by the matrix and encoded again;
 * writeCube runs that same path for each grid point, so table and direct result agree to the
 * printed digits.
 */
#include "ui/colourmatch/chart_correction.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace kvn {

namespace {

// Inverse of encodeLinear: the straight part ends at 0.081, which is 4.5 * 0.018, where the other
// function switches too.
float decodeLevel(float v) { return v < 0.081f ? v / 4.5f : std::pow(std::max(0.0f, (v + 0.099f) / 1.099f), 1.0f / 0.45f); }

float encodeLinear(float u) { return u < 0.018f ? 4.5f * u : 1.099f * std::pow(std::max(u, 0.0f), 0.45f) - 0.099f; }

float throughCurve(const std::array<float, kCurveEntries>& curve, double value)
{
    // The index stops at 31 so that i + 1 stays inside the 33 entries. An input of 1 gives x = 32,
    // i = 31 and a fraction of 1, which is exactly the last entry.
    const float x = std::clamp(float(value), 0.0f, 1.0f) * 32.0f;
    const int i = std::clamp(int(std::floor(x)), 0, 31);
    return curve[std::size_t(i)] + (curve[std::size_t(i + 1)] - curve[std::size_t(i)]) * (x - float(i));
}

}  // namespace

ChartCorrection::ChartCorrection()
    : matrix{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}
{
    for (auto& curve : curves)
        for (int k = 0; k < kCurveEntries; ++k)
            curve[std::size_t(k)] = float(k) / 32.0f;
}

ColourTriple ChartCorrection::apply(const ColourTriple& rgb) const
{
    std::array<float, 3> linear{};
    for (std::size_t c = 0; c < 3; ++c)
        linear[c] = decodeLevel(throughCurve(curves[c], rgb[c]));
    ColourTriple out{};
    for (std::size_t r = 0; r < 3; ++r) {
        const float u = float(matrix[r][0]) * linear[0] + float(matrix[r][1]) * linear[1] + float(matrix[r][2]) * linear[2];
        // Clamped only here, so values beyond 0..1 from the curves or the matrix still count in
        // the mix.
        out[r] = std::clamp(encodeLinear(u), 0.0f, 1.0f);
    }
    return out;
}

std::string writeCube(const ChartCorrection& correction, int n, const std::string& title)
{
    std::string oneLine = title;
    std::replace(oneLine.begin(), oneLine.end(), '\n', ' ');
    std::replace(oneLine.begin(), oneLine.end(), '\r', ' ');

    std::string text;
    // A line of three values in 0..1 takes 27 characters, so 28 per point avoids regrowing the
    // string.
    text.reserve(std::size_t(n) * std::size_t(n) * std::size_t(n) * 28 + 200 + oneLine.size());
    text += "TITLE \"" + oneLine + "\"\n";
    text += "# Kavren colour chart match\n";
    text += "LUT_3D_SIZE " + std::to_string(n) + "\n";
    text += "DOMAIN_MIN 0 0 0\n";
    text += "DOMAIN_MAX 1 1 1\n";
    // Grid index `last` maps to exactly 1; n = 1 would divide by zero.
    const double last = double(n - 1);
    char line[96];
    for (int b = 0; b < n; ++b)
        for (int g = 0; g < n; ++g)
            for (int r = 0; r < n; ++r) {
                const ColourTriple out = correction.apply({r / last, g / last, b / last});
                // A point as decimal separator: start-up keeps LC_NUMERIC at "C".
                const int length = std::snprintf(line, sizeof line, "%.6f %.6f %.6f\n", out[0], out[1], out[2]);
                text.append(line, std::size_t(length));
            }
    return text;
}

}  // namespace kvn
