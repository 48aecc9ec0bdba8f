/*
 * Passes the triple through chart match, lift with gain, gamma, hue and saturation, each stage
 * reading the result of the one before. Lift, hue and saturation clamp to 0..1, so changing the
 * order changes the colour. The stored lists are unpacked anew on each call.
 */
#include "ui/colourmatch/cpu_colour_correction.h"

#include "model/colour_settings.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kvn {

namespace {

constexpr std::size_t kMatrixValues = 9;
constexpr std::size_t kCurveValues = 3 * kCurveEntries;

// One list of the right length is enough; chartCorrectionOf leaves the other part at identity.
bool hasStoredCorrection(const ColourMatch& match)
{
    return match.matrix.size() == kMatrixValues || match.curves.size() == kCurveValues;
}

// The hue rotation of the process program; its blue row uses 0.300 and 0.588.
ColourTriple hueRotated(const ColourTriple& c, double degrees)
{
    const double a = degrees * std::numbers::pi / 180;
    const double co = std::cos(a);
    const double si = std::sin(a);
    const double m[3][3] = {
        {0.299 + 0.701 * co + 0.168 * si, 0.587 - 0.587 * co + 0.330 * si, 0.114 - 0.114 * co - 0.497 * si},
        {0.299 - 0.299 * co - 0.328 * si, 0.587 + 0.413 * co + 0.035 * si, 0.114 - 0.114 * co + 0.292 * si},
        {0.299 - 0.300 * co + 1.250 * si, 0.587 - 0.588 * co - 1.050 * si, 0.114 + 0.886 * co - 0.203 * si},
    };
    ColourTriple out{};
    for (std::size_t r = 0; r < 3; ++r)
        out[r] = std::clamp(m[r][0] * c[0] + m[r][1] * c[1] + m[r][2] * c[2], 0.0, 1.0);
    return out;
}

}  // namespace

ChartCorrection chartCorrectionOf(const ColourMatch& match)
{
    ChartCorrection correction;
    if (match.matrix.size() == kMatrixValues)
        for (std::size_t i = 0; i < kMatrixValues; ++i)
            correction.matrix[i / 3][i % 3] = match.matrix[i];
    // Values lie curve by curve: with 33 entries, index 40 is entry 7 of the green curve.
    if (match.curves.size() == kCurveValues)
        for (std::size_t i = 0; i < kCurveValues; ++i)
            correction.curves[i / kCurveEntries][i % kCurveEntries] = float(match.curves[i]);
    return correction;
}

ColourTriple applyColourCorrection(const ColourCorrection& cc, const ColourTriple& rgb)
{
    if (!cc.on)
        return rgb;
    ColourTriple c = rgb;
    if (cc.match.enabled && hasStoredCorrection(cc.match))
        c = chartCorrectionOf(cc.match).apply(c);
    for (std::size_t k = 0; k < 3; ++k) {
        const double x = c[k];
        // Lift sets the output at x = 0 and gain the output at x = 1. The clamp also keeps a
        // negative base out of the pow below.
        const double v = std::clamp((cc.liftY + cc.lift[k]) * (1 - x) + cc.gainY * cc.gain[k] * x, 0.0, 1.0);
        // A gamma sum of 0 gives exponent 1; the 0.05 floor prevents division by zero and caps the
        // exponent at 20.
        c[k] = std::pow(v, 1 / std::max(cc.gammaY + cc.gamma[k] + 1, 0.05));
    }
    // Hue 0 must skip the rotation: its blue row would still subtract 0.001 of red and of green.
    if (cc.hue != 0)  // true for a hue that is not a number as well
        c = hueRotated(c, cc.hue);
    // Taken before the loop, which overwrites the channels. Saturation 0 keeps the colour and -1
    // leaves only this grey.
    const double y = 0.2126 * c[0] + 0.7152 * c[1] + 0.0722 * c[2];
    for (double& channel : c)
        channel = std::clamp((channel - y) * (cc.saturation + 1) + y, 0.0, 1.0);
    return c;
}

}  // namespace kvn
