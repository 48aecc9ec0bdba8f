#pragma once
// Small pure helpers of the slide renderer: numbering and rectangles. Any thread.
#include <QList>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QString>

namespace kvn::pptx {

// Upper-case Roman numeral; empty for 0 and below.
QString romanNumeral(int number);
// (x + l*w, y + t*h, (1-l-r)*w, (1-t-b)*h).
QRectF insetRect(const QRectF& rect, double left, double top, double right, double bottom);
// A closed polygon through the fractional points of `rect`, in order.
QPainterPath polygonPath(const QRectF& rect, const QList<QPointF>& fractions);

}  // namespace kvn::pptx
