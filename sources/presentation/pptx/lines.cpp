// DrawingML outlines: the style reference, then the layout's and the
// shape's own "ln", stroked with flat caps and mitre joins, and arrow heads.
#include "sources/presentation/pptx/slide_context.h"

#include <QPainter>
#include <QPen>
#include <cmath>

namespace kvn::pptx {

namespace {

// Reduces the preset dash names to three Qt styles; an empty or unrecognised name gives a solid
// line.
Qt::PenStyle dashStyle(const QString& v)
{
    if (v == QLatin1String("solid"))
        return Qt::SolidLine;
    // Tested before "Dash" because a name can hold both words: "lgDashDot" comes out dotted, not
    // dashed.
    if (v.contains(QLatin1String("Dot")) || v == QLatin1String("sysDot"))
        return Qt::DotLine;
    if (v.contains(QLatin1String("Dash")) || v == QLatin1String("dash"))
        return Qt::DashLine;
    return Qt::SolidLine;
}

}  // namespace

// Layers its sources from weakest to strongest: the theme line that "lnRef" picks, the layout's
// "ln", then the shape's own. A later layer replaces only what it states, and each of the three
// pointers may be null.
LineStyle SlideContext::lineStyle(const Node* properties, const Node* style, const Node* layoutProperties) const
{
    LineStyle line;
    if (const Node* ref = style ? style->child(QStringLiteral("lnRef")) : nullptr) {
        const int idx = int(ref->number("idx", 0));
        if (idx > 0) {
            line.visible = true;
            line.colour = firstColour(ref, QColor());
            // "idx" counts from 1, so idx 2 reads children[1]. Past the end of the list the line
            // stays visible and keeps its default width.
            const Node* list = formatScheme ? formatScheme->child(QStringLiteral("lnStyleLst")) : nullptr;
            if (list && size_t(idx) <= list->children.size())
                line.width = list->children[size_t(idx) - 1].number("w", line.width);
        }
    }
    for (const Node* props : {layoutProperties, properties}) {
        const Node* ln = props ? props->child(QStringLiteral("ln")) : nullptr;
        if (!ln)
            continue;
        // Tests for presence first, so that an "ln" without "w" keeps the inherited width.
        if (ln->attributes.count(QStringLiteral("w")))
            line.width = ln->number("w", 0);
        if (ln->child(QStringLiteral("noFill"))) {
            line.visible = false;
        } else if (const Node* solid = ln->child(QStringLiteral("solidFill"))) {
            line.visible = true;
            line.colour = firstColour(solid, QColor());
        } else if (const Node* grad = ln->child(QStringLiteral("gradFill"))) {
            // A gradient line is drawn in one colour, that of its first stop.
            line.visible = true;
            const Node* stops = grad->child(QStringLiteral("gsLst"));
            line.colour = firstColour(stops && !stops->children.empty() ? &stops->children.front() : nullptr, QColor());
        }
        if (const Node* dash = ln->child(QStringLiteral("prstDash")))
            line.penStyle = dashStyle(dash->attribute(QStringLiteral("val")));
        // An explicit "none" switches off an arrow inherited from the layout; without the element
        // the inherited value stays.
        if (const Node* tail = ln->child(QStringLiteral("tailEnd")))
            line.tailArrow = tail->attribute(QStringLiteral("type"), QStringLiteral("none")) != QLatin1String("none");
        if (const Node* head = ln->child(QStringLiteral("headEnd")))
            line.headArrow = head->attribute(QStringLiteral("type"), QStringLiteral("none")) != QLatin1String("none");
    }
    return line;
}

void SlideContext::strokeOutline(QPainter& painter, const QPainterPath& path, const QRectF& r, const LineStyle& line) const
{
    if (!line.visible)
        return;
    // Widths are in EMU: 12700 at 1920 pixels for 12192000 EMU gives 2 pixels. The floor of 0.75
    // keeps thin lines from fading out.
    QPen pen(QBrush(line.colour), std::max(line.width * scale, 0.75), line.penStyle, Qt::FlatCap, Qt::MiterJoin);
    painter.strokePath(path, pen);
    // The rectangle's diagonal stands for the line's direction: the tail arrow points at the
    // bottom right corner, the head arrow at the top left.
    if (line.tailArrow)
        drawArrowHead(painter, r.bottomRight(), r.topLeft(), line);
    if (line.headArrow)
        drawArrowHead(painter, r.topLeft(), r.bottomRight(), line);
}

void SlideContext::drawArrowHead(QPainter& painter, QPointF tip, QPointF from, const LineStyle& line) const
{
    const QPointF delta = tip - from;
    const double d = std::hypot(delta.x(), delta.y());
    // Points this close give no usable direction, and a zero distance would be a division by zero
    // below.
    if (d < 1)
        return;
    const QPointF u = delta / d;
    const double size = std::max(scale * line.width * 3, 6.0);
    const QPointF normal(-u.y(), u.x());
    QPainterPath head;
    head.moveTo(tip);
    // The base lies `size` behind the tip and is `size` wide: tip (100, 0), from (0, 0) and size 6
    // give corners (94, 3) and (94, -3).
    head.lineTo(tip - size * u + size / 2 * normal);
    head.lineTo(tip - size * u - size / 2 * normal);
    head.closeSubpath();
    painter.fillPath(head, QBrush(line.colour));
}

}  // namespace kvn::pptx
