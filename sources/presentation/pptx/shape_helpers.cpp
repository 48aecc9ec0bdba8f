/*
 * Supplies stateless helpers for list numbering and for placing rectangles and polygons by
 * fractions of a shape's size.
 */
#include "sources/presentation/pptx/shape_helpers.h"

#include <QPolygonF>

namespace kvn::pptx {

QString romanNumeral(int number)
{
    // Descending values with the subtractive pairs included make the greedy loop correct: 14 takes
    // X, then IV.
    static const struct {
        int value;
        const char* letters;
    } table[] = {{1000, "M"}, {900, "CM"}, {500, "D"}, {400, "CD"}, {100, "C"}, {90, "XC"}, {50, "L"},
                 {40, "XL"},  {10, "X"},   {9, "IX"},  {5, "V"},    {4, "IV"},  {1, "I"}};
    QString out;
    for (const auto& row : table)
        for (; number >= row.value; number -= row.value)
            out += QLatin1String(row.letters);
    return out;
}

QRectF insetRect(const QRectF& rect, double left, double top, double right, double bottom)
{
    // A 200 wide rectangle with left 0.1 and right 0.2 starts 20 further in and is 140 wide.
    return QRectF(rect.x() + left * rect.width(), rect.y() + top * rect.height(), (1 - left - right) * rect.width(),
                  (1 - top - bottom) * rect.height());
}

QPainterPath polygonPath(const QRectF& rect, const QList<QPointF>& fractions)
{
    QPolygonF polygon;
    for (const QPointF& f : fractions)
        polygon << QPointF(rect.x() + rect.width() * f.x(), rect.y() + rect.height() * f.y());
    QPainterPath path;
    path.addPolygon(polygon);
    // addPolygon leaves the outline open; without closing, a stroke would miss the last edge.
    path.closeSubpath();
    return path;
}

}  // namespace kvn::pptx
