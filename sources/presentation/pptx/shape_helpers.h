#pragma once
// Small pure helpers of the slide renderer: numbering and rectangles. Any thread.
#include <QList>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <algorithm>
#include <cmath>

namespace kvn::pptx {

// Positions and sizes beyond this many EMU (about 100 m) are clamped.
inline constexpr double kMaxEmu = 1e11;

// A number read from a part kept finite and in [lo, hi]; not a number is lo.
inline double bounded(double v, double lo, double hi) { return std::isfinite(v) ? std::clamp(v, lo, hi) : lo; }

// Upper-case Roman numeral; empty for 0 and below.
QString romanNumeral(int number);
// (x + l*w, y + t*h, (1-l-r)*w, (1-t-b)*h).
QRectF insetRect(const QRectF& rect, double left, double top, double right, double bottom);
// A closed polygon through the fractional points of `rect`, in order.
QPainterPath polygonPath(const QRectF& rect, const QList<QPointF>& fractions);

}  // namespace kvn::pptx
