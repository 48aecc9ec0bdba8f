#pragma once
// Charts painted into pictures for the colour match's tests: flat patches
// through Qt's own square-to-quad map (a judge apart from the code under
// test), and synthetic cameras that cast the chart's colours.
#include "model/colour_settings.h"
#include "ui/colourmatch/chart_measurement.h"
#include "ui/colourmatch/colour_charts.h"

#include <QPolygonF>
#include <gtest/gtest.h>
#include <QTransform>
#include <cmath>
#include <functional>
#include <random>

namespace kvn::test {

using Camera = std::function<ColourTriple(const ColourTriple&)>;

inline const ColourChart& classic() { return *findColourChart(std::string_view("ColorCheckerClassic")); }

inline void expectTriple(const ColourTriple& got, const ColourTriple& want, double tolerance, const std::string& what)
{
    for (std::size_t c = 0; c < 3; ++c)
        EXPECT_NEAR(got[c], want[c], tolerance) << what << " channel " << c;
}

// A colour correction with what `set` changes.
inline ColourCorrection correctionWith(const std::function<void(ColourCorrection&)>& set)
{
    ColourCorrection cc;
    set(cc);
    return cc;
}

inline ColourTriple asIs(const ColourTriple& rgb) { return rgb; }

// A camera in linear light: per-channel gains, one exponent, a crosstalk
// matrix (rows sum to one), then the BT.709 encoding, clamped.
struct CastCamera {
    std::array<double, 3> gains{1, 1, 1};
    double exponent = 1;
    double crosstalk = 0;  // each channel takes this much of the other two

    ColourTriple operator()(const ColourTriple& rgb) const
    {
        ColourTriple linear = rec709ToLinear(rgb);
        for (std::size_t c = 0; c < 3; ++c)
            linear[c] = gains[c] * std::pow(std::max(linear[c], 0.0), exponent);
        ColourTriple mixed{};
        for (std::size_t c = 0; c < 3; ++c)
            mixed[c] = (1 - 2 * crosstalk) * linear[c] + crosstalk * (linear[(c + 1) % 3] + linear[(c + 2) % 3]);
        ColourTriple out = linearToRec709(mixed);
        for (double& v : out)
            v = std::clamp(v, 0.0, 1.0);
        return out;
    }
};

// The chart's corner-patch centres (patch 0, end of row 0, patch 23, start
// of the last row) in pixels: a quad in the picture.
struct PaintedChart {
    ChartPicture picture;
    QPolygonF centres;  // the four corner-patch centres, chart order
};

// A busy scene around the chart: colours that change within a few pixels.
inline ColourTriple busyScene(int x, int y)
{
    return {0.45 + 0.3 * std::sin(x * 0.31) * std::cos(y * 0.23), 0.5 + 0.25 * std::sin(x * 0.17 + y * 0.29),
            0.4 + 0.3 * std::cos(x * 0.27 - y * 0.13)};
}

// Paints `chart` with its corner-patch centres at `centres` (pixels), every
// patch the camera's view of its reference, on a dark board (reaching 0.6
// pitches beyond the corner patches) in `surround`, with optional noise of
// the given standard deviation.
inline PaintedChart paintChart(const ColourChart& chart, int width, int height, const QPolygonF& centres,
                               const Camera& camera = asIs, double noise = 0,
                               const std::function<ColourTriple(int, int)>& surround = {})
{
    const ColourTriple background{0.08, 0.08, 0.08};
    const double boardU = 0.5 + 0.6 / (chart.columns - 1);
    const double boardV = 0.5 + 0.6 / (chart.rows - 1);
    PaintedChart painted{{width, height, std::vector<float>(std::size_t(width) * std::size_t(height) * 3)}, centres};
    QTransform toPicture;
    QTransform::squareToQuad(centres, toPicture);
    const QTransform toChart = toPicture.inverted();
    std::array<ColourTriple, kChartPatches> colours = chartTargets(chart);
    for (ColourTriple& c : colours)
        c = camera(c);
    const double halfU = chart.patchSize / 2 / (chart.columns - 1);
    const double halfV = chart.patchSize / 2 / (chart.rows - 1);
    // Gaussian grain by Box-Muller from the generator's words: the standard
    // distribution's long-double logarithms took most of a 1080p painting's
    // time in these unoptimised test files.
    std::mt19937 random(7);
    const auto grain = [&random, noise] {
        const double u1 = (double(random()) + 1) / 4294967296.0;  // (0, 1]
        const double u2 = double(random()) / 4294967296.0;
        return noise * std::sqrt(-2 * std::log(u1)) * std::cos(2 * M_PI * u2);
    };
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const QPointF uv = toChart.map(QPointF(x + 0.5, y + 0.5));
            const int column = int(std::lround(uv.x() * (chart.columns - 1)));
            const int row = int(std::lround(uv.y() * (chart.rows - 1)));
            ColourTriple colour = background;
            if (surround && (std::abs(uv.x() - 0.5) > boardU || std::abs(uv.y() - 0.5) > boardV))
                colour = surround(x, y);
            if (column >= 0 && column < chart.columns && row >= 0 && row < chart.rows
                && std::abs(uv.x() - double(column) / (chart.columns - 1)) <= halfU
                && std::abs(uv.y() - double(row) / (chart.rows - 1)) <= halfV)
                colour = colours[std::size_t(row * chart.columns + column)];
            float* px = painted.picture.pixels.data() + (std::size_t(y) * std::size_t(width) + std::size_t(x)) * 3;
            for (std::size_t c = 0; c < 3; ++c)
                px[c] = float(std::clamp(colour[c] + (noise > 0 ? grain() : 0.0), 0.0, 1.0));
        }
    return painted;
}

// Handles in the window's order for a chart lying as `orientation` says:
// the unit square's corner k sits on handle (rotation + k) mod 4, or
// (rotation - k) mod 4 when mirrored.
inline ChartCorners handlesFor(const PaintedChart& painted, const ChartOrientation& orientation)
{
    ChartCorners corners{};
    for (int k = 0; k < 4; ++k) {
        const int handle = ((orientation.mirrored ? orientation.rotation - k : orientation.rotation + k) % 4 + 4) % 4;
        corners[std::size_t(handle)] = {painted.centres[k].x() / painted.picture.width,
                                        painted.centres[k].y() / painted.picture.height};
    }
    return corners;
}

// A quad of corner-patch centres: a rectangle of `w` x `h` about (cx, cy)
// turned by `angle` radians, its far edge narrowed by `taper` for depth.
inline QPolygonF chartQuad(double cx, double cy, double w, double h, double angle = 0, double taper = 0)
{
    const std::array<QPointF, 4> local = {QPointF(-w / 2, -h / 2), QPointF(w / 2, -h / 2),
                                          QPointF(w / 2 * (1 - taper), h / 2), QPointF(-w / 2 * (1 - taper), h / 2)};
    QPolygonF quad;
    for (const QPointF& p : local)
        quad << QPointF(cx + p.x() * std::cos(angle) - p.y() * std::sin(angle),
                        cy + p.x() * std::sin(angle) + p.y() * std::cos(angle));
    return quad;
}

}  // namespace kvn::test
