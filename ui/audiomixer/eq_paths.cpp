/*
 * Turns decibel values into plot coordinates, as point lists or a path, without keeping any state.
 * Response values must come in the order of eqResponseFrequencies and for the same geometry, since
 * a response point's x follows from its index alone.
 */
#include "ui/audiomixer/eq_paths.h"

#include <algorithm>
#include <cmath>

namespace kvn {

namespace {

double pointX(const EqGeometry& g, int l, int n)
{
    return g.plot.left() + g.plot.width() * l / n;
}

}  // namespace

std::vector<double> eqResponseFrequencies(const EqGeometry& g)
{
    const int n = std::max(200, int(g.plot.width()));
    std::vector<double> frequencies;
    frequencies.reserve(std::size_t(n) + 1);
    for (int l = 0; l <= n; ++l)
        frequencies.push_back(g.xToFreq(pointX(g, l, n)));
    return frequencies;
}

std::vector<QPointF> eqResponsePoints(const EqGeometry& g, const std::vector<double>& db)
{
    // An empty list gives n = -1 and no points; a single value gives n = 0, which the max below
    // keeps from being a divisor.
    const int n = int(db.size()) - 1;
    const double limit = 1.5 * g.range;
    std::vector<QPointF> points;
    points.reserve(db.size());
    for (int l = 0; l <= n; ++l) {
        const double value = db[std::size_t(l)];
        points.emplace_back(pointX(g, l, std::max(n, 1)),
                            g.dbToY(std::isnan(value) ? 0.0 : std::clamp(value, -limit, limit)));
    }
    return points;
}

std::vector<QPointF> eqResponsePoints(const EqGeometry& g, const std::function<double(double hz)>& responseDb)
{
    std::vector<double> db;
    for (const double hz : eqResponseFrequencies(g))
        db.push_back(responseDb(hz));
    return eqResponsePoints(g, db);
}

std::vector<QPointF> eqSpectrumPoints(const EqGeometry& g, const std::vector<float>& levels)
{
    const std::size_t n = levels.size();
    std::vector<QPointF> points;
    if (n < 2)
        return points;
    // With 1024 levels a bin is 23.4375 Hz wide, so `last` is min(1023, 853) = 853.
    const double binHz = 48000.0 / (2.0 * double(n));
    // The last bin inside the axis is always drawn, however close.
    const std::size_t last = std::min(n - 1, std::size_t(20000.0 / binHz));
    double lastX = -1e9;
    for (std::size_t i = 1; i <= last; ++i) {
        const double hz = double(i) * binHz;
        if (hz < 20)
            continue;
        const double x = g.freqToX(hz);
        if (x < lastX + 1.5 && i != last)
            continue;
        // The tilt adds 4.5 dB at 2 kHz and takes off 4.5 dB at 500 Hz; the inner max keeps the
        // logarithm's argument positive.
        const double level = double(levels[i]) + 4.5 * std::log2(std::max(hz, 20.0) / 1000);
        points.emplace_back(x, g.spectrumY(level));
        lastX = x;
    }
    return points;
}

QPainterPath eqSpectrumFill(const EqGeometry& g, const std::vector<QPointF>& points)
{
    QPainterPath path;
    if (points.empty())
        return path;
    path.moveTo(points.front().x(), g.plot.bottom());
    for (const QPointF& point : points)
        path.lineTo(point);
    path.lineTo(g.plot.right(), g.plot.bottom());
    path.closeSubpath();
    return path;
}

}  // namespace kvn
