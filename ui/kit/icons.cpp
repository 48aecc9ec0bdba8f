// Every icon is a row of one table: its name and how it draws on a 16 x 16
// grid laid over the square drawn into.
#include "ui/kit/icons.h"

#include "ui/kit/theme.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPolygonF>

#include <array>
#include <cmath>
#include <functional>
#include <initializer_list>

namespace kvn {

namespace {

// The drawing square: grid points, fractions of its side, and the pen.
struct Grid {
    // A reference, so the const methods below can still draw and change the painter's pen and
    // brush.
    QPainter& p;
    QColor colour;
    double left, top, s;

    // Grid to painter coordinates: with left 10 and s 32, grid x 8 gives 10 + 8 * 32 / 16 = 26.
    QPointF at(double gx, double gy) const { return {left + gx * s / 16, top + gy * s / 16}; }
    // Lengths come in two forms: f() takes a fraction of the side and u() takes grid units, so
    // f(0.5) equals u(8).
    double f(double fraction) const { return fraction * s; }
    double u(double units) const { return units * s / 16; }
    // The corner is in grid units but w and h are already painter lengths, so pass them through
    // f() or u(). For example rect(2, 3, f(0.75), f(0.5)) covers grid x 2 to 14 and y 3 to 11.
    QRectF rect(double gx, double gy, double w, double h) const { return {at(gx, gy), QSizeF(w, h)}; }
    QPen pen(const QColor& c, Qt::PenCapStyle cap = Qt::RoundCap, Qt::PenJoinStyle join = Qt::RoundJoin) const
    {
        // The stroke grows with the icon, about 2.9 at a side of 32, and stops shrinking at 1 for
        // sides under 11, so small icons keep visible lines.
        return QPen(c, std::max(s / 11, 1.0), Qt::SolidLine, cap, join);
    }
    // Clears the brush as well, so closed shapes drawn after it stay hollow. The state lasts until
    // the next call that sets pen or brush.
    void outlined() const
    {
        p.setPen(pen(colour));
        p.setBrush(Qt::NoBrush);
    }
    // Without a pen a shape ends exactly at its coordinates; a stroke would add half its width all
    // round.
    void filled(const QColor& c) const
    {
        p.setPen(Qt::NoPen);
        p.setBrush(c);
    }
    void filled() const { filled(colour); }
    void filledAndOutlined() const
    {
        p.setPen(pen(colour));
        p.setBrush(colour);
    }
    void line(double x0, double y0, double x1, double y1) const { p.drawLine(at(x0, y0), at(x1, y1)); }
    // Points are in grid units and are converted here; drawPolygon joins the last one to the
    // first.
    void polygon(std::initializer_list<QPointF> gridPoints) const
    {
        QPolygonF poly;
        for (const QPointF& g : gridPoints)
            poly << at(g.x(), g.y());
        p.drawPolygon(poly);
    }
    // The centre is in grid units, the radius a painter length such as f(0.3).
    void circle(double gx, double gy, double radius) const { p.drawEllipse(at(gx, gy), radius, radius); }
};

// Fills the body, then leaves the outline pen set: the speaker and mute rows draw their arcs and
// lines right after it and rely on that.
void speakerBody(const Grid& g)
{
    g.filled();
    g.polygon({{2, 6}, {5, 6}, {9, 2.5}, {9, 13.5}, {5, 10}, {2, 10}});
    g.outlined();
}

// Draws four corner marks mirrored about the centre (8, 8). `a` places the vertex and `b` the ends
// of its two arms: with 2.5 and 6 the top left vertex is at (2.5, 2.5) and its arms run inward to
// 6; with the two swapped it is at (6, 6) and the arms run outward.
void brackets(const Grid& g, double a, double b)
{
    g.outlined();
    for (const auto& [sx, sy] : std::array<std::pair<int, int>, 4>{{{-1, -1}, {1, -1}, {-1, 1}, {1, 1}}}) {
        const double vx = 8 + (8 - a) * sx, vy = 8 + (8 - a) * sy;
        g.line(vx, vy, 8 + (8 - b) * sx, vy);
        g.line(vx, vy, vx, 8 + (8 - b) * sy);
    }
}

void lock(const Grid& g, bool closed)
{
    // The closed lock has a fixed colour and ignores the caller's; only the open one follows it.
    const QColor c = closed ? QColor("#E0B030") : g.colour;
    g.p.setPen(g.pen(c, Qt::SquareCap, Qt::BevelJoin));
    g.p.setBrush(Qt::NoBrush);
    // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock, so 0 to
    // 180 * 16 is the upper half. Opening the lock only moves this arc from x 4.5 to 7, so that it
    // stands off to the right of the body.
    g.p.drawArc(g.rect(closed ? 4.5 : 7, 2, g.f(0.44), g.f(0.5)), 0, 180 * 16);
    g.filled(c);
    g.p.drawRoundedRect(g.rect(3, 7, g.f(0.62), g.f(0.5)), 1, 1);
}

// `draw` is a plain function pointer, so a row's lambda cannot capture; everything it needs has to
// come through the Grid.
struct Icon {
    const char* name;
    void (*draw)(const Grid&);
};

// Looked up from the front by exact name, so of two rows with one name only the first would be
// drawn. The array's size follows from the rows.
const std::array kIcons{
    Icon{"gear",
         [](const Grid& g) {
             g.filled();
             for (int i = 0; i < 8; ++i) {
                 const double angle = i * M_PI / 4;
                 // Eight teeth, 45 degrees apart. Each is a disc centred 0.36 of the side from the
                 // middle with radius 0.09, so it starts at 0.27, under the 0.31 wheel drawn next,
                 // and sticks out to 0.45.
                 const QPointF c = g.at(8, 8) + QPointF(std::cos(angle), -std::sin(angle)) * g.f(0.36);
                 g.p.drawEllipse(c, g.f(0.09), g.f(0.09));
             }
             g.circle(8, 8, g.f(0.31));
             // The hub is painted in the theme's button colour, not cut out, so it looks like a
             // hole only on that background.
             g.filled(theme::buttonColour);
             g.circle(8, 8, g.f(0.12));
         }},
    Icon{"speaker",
         [](const Grid& g) {
             speakerBody(g);
             // From -60 degrees over a span of 120, which is the part of each ellipse that faces
             // right, away from the speaker.
             g.p.drawArc(g.rect(7, 5, g.f(0.35), g.f(0.37)), -60 * 16, 120 * 16);
             g.p.drawArc(g.rect(6, 2.5, g.f(0.55), g.f(0.68)), -60 * 16, 120 * 16);
         }},
    Icon{"mute",
         [](const Grid& g) {
             speakerBody(g);
             g.line(11, 5.5, 15, 10.5);
             g.line(15, 5.5, 11, 10.5);
         }},
    Icon{"headphones",
         [](const Grid& g) {
             g.outlined();
             // The band is the upper half of an ellipse whose middle lies at grid y 8.5, the
             // height at which the ear pads begin.
             g.p.drawArc(g.rect(2.5, 2.5, g.f(0.69), g.f(0.75)), 0, 180 * 16);
             g.filled();
             g.p.drawRoundedRect(g.rect(2, 8.5, g.f(0.2), g.f(0.35)), 1, 1);
             g.p.drawRoundedRect(g.rect(10.8, 8.5, g.f(0.2), g.f(0.35)), 1, 1);
         }},
    Icon{"pin",
         [](const Grid& g) {
             g.outlined();
             g.line(8, 10, 8, 15);
             // Filled and stroked, so the round joins of the pen soften the head's corners.
             g.filledAndOutlined();
             g.polygon({{5, 2}, {11, 2}, {10, 6}, {12, 10}, {4, 10}, {6, 6}});
         }},
    Icon{"expand", [](const Grid& g) { brackets(g, 2.5, 6); }},
    Icon{"shrink", [](const Grid& g) { brackets(g, 6, 2.5); }},
    Icon{"tbar",
         [](const Grid& g) {
             g.outlined();
             g.line(8, 1.5, 8, 14.5);
             g.filled();
             // Grid x 3 to 13, centred on the post at 8; its corner radius is in grid units and
             // scales with the icon.
             g.p.drawRoundedRect(g.rect(3, 4, g.u(10), g.u(4)), g.u(1), g.u(1));
         }},
    Icon{"monitor",
         [](const Grid& g) {
             g.outlined();
             g.p.drawRect(g.rect(2, 3, g.f(0.75), g.f(0.5)));
             g.line(8, 11, 8, 13);
             g.line(5, 13.5, 11, 13.5);
         }},
    Icon{"close",
         [](const Grid& g) {
             g.outlined();
             g.line(4, 4, 12, 12);
             g.line(12, 4, 4, 12);
         }},
    Icon{"loop",
         [](const Grid& g) {
             g.outlined();
             // The second path and its arrowhead are the first pair turned half round about (8,
             // 8): (3, 9.5) becomes (13, 6.5). Change both together. The empty brush matters too,
             // since drawPath would fill even these open paths.
             QPainterPath a(g.at(3, 9.5));
             a.lineTo(g.at(3, 7));
             a.quadTo(g.at(3, 4.5), g.at(5.5, 4.5));
             a.lineTo(g.at(11.5, 4.5));
             QPainterPath b(g.at(13, 6.5));
             b.lineTo(g.at(13, 9));
             b.quadTo(g.at(13, 11.5), g.at(10.5, 11.5));
             b.lineTo(g.at(4.5, 11.5));
             g.p.drawPath(a);
             g.p.drawPath(b);
             g.filled();
             // The heads' bases lie at x 11 and 5, half a unit inside the line ends at 11.5 and
             // 4.5, so no gap shows between them.
             g.polygon({{14.5, 4.5}, {11, 1.8}, {11, 7.2}});
             g.polygon({{1.5, 11.5}, {5, 8.8}, {5, 14.2}});
         }},
    Icon{"play",
         [](const Grid& g) {
             g.filled();
             g.polygon({{4.5, 3}, {13, 8}, {4.5, 13}});
         }},
    Icon{"pause",
         [](const Grid& g) {
             g.filled();
             g.p.drawRect(g.rect(4, 3, g.f(0.18), g.f(0.62)));
             g.p.drawRect(g.rect(9.2, 3, g.f(0.18), g.f(0.62)));
         }},
    Icon{"bars",
         [](const Grid& g) {
             // Fixed colours; the caller's is not used.
             const std::array<const char*, 3> colours{"#FF4040", "#40FF40", "#4080FF"};
             for (int j = 0; j < 3; ++j) {
                 g.filled(QColor(colours[std::size_t(j)]));
                 // A pitch of 4.3 units against a width of 0.22 * 16 = 3.52 leaves a gap of about
                 // 0.8 between bars.
                 g.p.drawRect(g.rect(2 + 4.3 * j, 3, g.f(0.22), g.f(0.62)));
             }
         }},
    Icon{"safe",
         [](const Grid& g) {
             g.outlined();
             g.p.drawRect(g.rect(2, 3, g.f(0.75), g.f(0.62)));
             g.p.drawRect(g.rect(4.5, 5.5, g.f(0.44), g.f(0.32)));
         }},
    Icon{"search",
         [](const Grid& g) {
             g.outlined();
             g.p.drawEllipse(g.rect(2.5, 2.5, g.f(0.5), g.f(0.5)));
             // The lens has its centre at 6.5 and a radius of 4 units, so the handle starts 3 *
             // sqrt(2), about 4.2, from the centre: just on the rim.
             g.line(9.5, 9.5, 14, 14);
         }},
    Icon{"menu",
         [](const Grid& g) {
             g.outlined();
             for (double y : {4.5, 8.0, 11.5})
                 g.line(3, y, 13, y);
         }},
    Icon{"stats",
         [](const Grid& g) {
             g.filled(QColor("#39B54A"));
             // Each top is higher than the last while all three feet end near grid y 15: 9 + 0.38
             // * 16 is 15.08 and 3 + 0.75 * 16 is 15. A new top needs a new height to match.
             g.p.drawRect(g.rect(2, 9, g.f(0.18), g.f(0.38)));
             g.filled(QColor("#F7D21B"));
             g.p.drawRect(g.rect(6.5, 6, g.f(0.18), g.f(0.56)));
             g.filled(QColor("#E5332A"));
             g.p.drawRect(g.rect(11, 3, g.f(0.18), g.f(0.75)));
         }},
    Icon{"grid",
         [](const Grid& g) {
             g.filled();
             for (const auto& [x, y] : std::array<std::pair<double, double>, 4>{{{2.5, 2.5}, {8.5, 2.5}, {2.5, 8.5}, {8.5, 8.5}}})
                 g.p.drawRect(g.rect(x, y, g.f(0.31), g.f(0.31)));
         }},
    Icon{"camera",
         [](const Grid& g) {
             g.outlined();
             g.p.drawRoundedRect(g.rect(1.5, 4.5, g.f(0.81), g.f(0.6)), 1.5, 1.5);
             // The body runs from y 4.5 to 14.1, so 9.3 puts the lens at its middle.
             g.circle(8, 9.3, g.f(0.17));
             g.line(5.5, 4.5, 6.5, 2.8);
             g.line(6.5, 2.8, 9.5, 2.8);
             g.line(9.5, 2.8, 10.5, 4.5);
         }},
    Icon{"lock", [](const Grid& g) { lock(g, true); }},
    Icon{"lockopen", [](const Grid& g) { lock(g, false); }},
    Icon{"info",
         [](const Grid& g) {
             g.outlined();
             g.p.drawEllipse(g.rect(2, 2, g.f(0.75), g.f(0.75)));
             g.line(8, 7, 8, 11.5);
             g.filled();
             g.circle(8, 4.8, g.f(0.06));
         }},
    Icon{"auto",
         [](const Grid& g) {
             // Sets its own pens for two opposed arrows in fixed colours, so the caller's colour
             // has no effect here.
             g.p.setBrush(Qt::NoBrush);
             g.p.setPen(g.pen(QColor("#267F00"), Qt::SquareCap, Qt::BevelJoin));
             g.line(2, 6, 12, 6);
             g.line(9, 3.5, 12, 6);
             g.line(9, 8.5, 12, 6);
             g.p.setPen(g.pen(QColor("#FF8C00"), Qt::SquareCap, Qt::BevelJoin));
             g.line(4, 11, 14, 11);
             g.line(7, 8.5, 4, 11);
             g.line(7, 13.5, 4, 11);
         }},
    Icon{"restore",
         [](const Grid& g) {
             g.outlined();
             // Starts at twelve o'clock and runs anticlockwise to three o'clock, leaving the top
             // right quarter open; the arrowhead sits at the start and points into that gap.
             g.p.drawArc(g.rect(3, 3, g.f(0.62), g.f(0.62)), 90 * 16, 270 * 16);
             g.filled();
             g.polygon({{8, 0.8}, {11, 3}, {8, 5.4}});
         }},
    Icon{"plus",
         [](const Grid& g) {
             g.outlined();
             g.line(8, 3, 8, 13);
             g.line(3, 8, 13, 8);
         }},
    Icon{"minus",
         [](const Grid& g) {
             g.outlined();
             g.line(3, 8, 13, 8);
         }},
    Icon{"up",
         [](const Grid& g) {
             g.filled();
             g.polygon({{3, 11}, {8, 4}, {13, 11}});
         }},
    Icon{"down",
         [](const Grid& g) {
             g.filled();
             g.polygon({{3, 5}, {8, 12}, {13, 5}});
         }},
    Icon{"record",
         [](const Grid& g) {
             g.filled();
             g.circle(8, 8, g.f(0.3));
         }},
    Icon{"prev",
         [](const Grid& g) {
             g.filled();
             g.p.drawRect(g.rect(3, 3, g.f(0.12), g.f(0.62)));
             // The tip stops at 5.5, just clear of the bar's edge at 4.92. The "next" row mirrors
             // this with 10.5 and 11.
             g.polygon({{13, 3}, {5.5, 8}, {13, 13}});
         }},
    Icon{"next",
         [](const Grid& g) {
             g.filled();
             g.p.drawRect(g.rect(11, 3, g.f(0.12), g.f(0.62)));
             g.polygon({{3, 3}, {10.5, 8}, {3, 13}});
         }},
    Icon{"swap",
         [](const Grid& g) {
             g.outlined();
             g.line(2, 5, 14, 5);
             g.line(11, 2.5, 14, 5);
             g.line(2, 11, 14, 11);
             g.line(5, 8.5, 2, 11);
         }},
    Icon{"folder",
         [](const Grid& g) {
             g.outlined();
             g.p.drawRect(g.rect(2, 5, g.f(0.75), g.f(0.5)));
             g.line(2, 5, 5, 3);
             g.line(5, 3, 8, 5);
         }},
    Icon{"music",
         [](const Grid& g) {
             g.outlined();
             g.line(6, 12, 6, 3);
             g.line(6, 3, 13, 2);
             g.line(13, 2, 13, 11);
             g.filledAndOutlined();
             // Centred 1.5 units left of the stem with a half width of 1.92, so each note head
             // overlaps its stem.
             g.p.drawEllipse(g.at(4.5, 12.5), g.f(0.12), g.f(0.1));
             g.p.drawEllipse(g.at(11.5, 11.5), g.f(0.12), g.f(0.1));
         }},
    Icon{"edit",
         [](const Grid& g) {
             g.outlined();
             g.line(3, 13, 12, 4);
             g.line(3, 13, 5.5, 13);
         }},
    Icon{"telegram",
         [](const Grid& g) {
             g.filled();
             g.polygon({{1.2, 7.6}, {14.8, 2.2}, {12.4, 13.6}, {8.4, 10.6}, {6.2, 12.8}, {5.9, 9.6}, {12.2, 4.6}, {5, 9}});
         }},
    Icon{"trash",
         [](const Grid& g) {
             g.outlined();
             g.p.drawRect(g.rect(4, 4.5, g.f(0.5), g.f(0.6)));
             g.line(3, 4.5, 13, 4.5);
             g.line(6.5, 3, 9.5, 3);
         }},
};

}  // namespace

void drawIcon(QPainter& painter, const QString& name, const QRectF& rect, const QColor& colour)
{
    const auto icon = std::find_if(kIcons.begin(), kIcons.end(),
                                   [&name](const Icon& entry) { return name == QLatin1String(entry.name); });
    // Left before save(), so an unknown name does not touch the painter at all.
    if (icon == kIcons.end())
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The shorter side decides: a 40 x 20 rectangle at the origin gives s 20, left 10 and top 0.
    const double s = std::min(rect.width(), rect.height());
    const Grid grid{painter, colour, rect.center().x() - s / 2, rect.center().y() - s / 2, s};
    // Gives each row a known pen and brush to start from, whatever the caller had set.
    grid.outlined();
    icon->draw(grid);
    painter.restore();
}

QIcon makeIcon(const QString& name, const QColor& colour, int size)
{
    if (size <= 0)
        return QIcon();
    const int side = size * 2;
    QPixmap pixmap(side, side);
    // A new pixmap's content is undefined, so it has to be cleared before drawing on it.
    pixmap.fill(Qt::transparent);
    {
        // The block ends the painter before the pixmap is changed and copied into the icon.
        QPainter painter(&pixmap);
        drawIcon(painter, name, QRectF(0, 0, side, side), colour);
    }
    // Set after drawing: with the ratio already in place the painter would work in logical units
    // and a square of `side` would be twice too large. A size of 16 thus gives 32 x 32 pixels
    // shown as 16 x 16.
    pixmap.setDevicePixelRatio(2);
    return QIcon(pixmap);
}

}  // namespace kvn
