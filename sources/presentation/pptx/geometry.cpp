// Shape outlines: custom geometry path lists, and the preset shapes as one
// table of recipes over the shape's rectangle (fractions of its sides).
#include "sources/presentation/pptx/geometry.h"

#include "sources/presentation/pptx/shape_helpers.h"
#include "sources/presentation/pptx/slide_context.h"

#include <QList>
#include <QPointF>
#include <cmath>
#include <functional>
#include <numbers>

namespace kvn::pptx {

namespace {

using Points = QList<QPointF>;

// What a recipe knows: the rectangle, its shorter side and the adjust values.
struct Shape {
    QRectF r;
    double ss;
    // A reference, so the node must outlive the Shape. geometryPath passes either the preset's
    // node or a static empty one.
    const Node& geometry;
    // An adjust value as a fraction: a stored 50000 gives 0.5. `otherwise` is in the same
    // 100000ths, not a fraction.
    double adj(const char* name, double otherwise) const
    {
        return adjustValue(geometry, QLatin1String(name), otherwise) / 100000;
    }
    double w() const { return r.width(); }
    double h() const { return r.height(); }
};

QPainterPath polygon(const Shape& s, const Points& points) { return polygonPath(s.r, points); }

QPainterPath ellipse(const Shape& s)
{
    QPainterPath p;
    p.addEllipse(s.r);
    return p;
}

QPainterPath rounded(const Shape& s, double radius)
{
    QPainterPath p;
    p.addRoundedRect(s.r, radius, radius);
    return p;
}

QPainterPath line(const Shape& s)
{
    QPainterPath p;
    p.moveTo(s.r.topLeft());
    p.lineTo(s.r.bottomRight());
    return p;
}

// adj1 is the shaft's thickness across the arrow: 50000 gives t = 0.25 and r = 0.75. adj2 is the
// head's length relative to the shorter side, and k turns it into a fraction of the side the arrow
// runs along. For a right arrow of 200 x 100 with adj2 50000, k = 0.5 * 100 / 200 = 0.25, so the
// head starts at 0.75.
QPainterPath arrow(const Shape& s, char direction)
{
    const double t = (1 - s.adj("adj1", 50000)) / 2, r = 1 - t;
    const double a2 = s.adj("adj2", 50000);
    switch (direction) {
    case 'r': {
        const double k = a2 * s.ss / s.w();
        return polygon(s, {{0, t}, {1 - k, t}, {1 - k, 0}, {1, 0.5}, {1 - k, 1}, {1 - k, r}, {0, r}});
    }
    case 'l': {
        const double k = a2 * s.ss / s.w();
        return polygon(s, {{1, t}, {k, t}, {k, 0}, {0, 0.5}, {k, 1}, {k, r}, {1, r}});
    }
    case 'd': {
        const double k = a2 * s.ss / s.h();
        return polygon(s, {{t, 0}, {r, 0}, {r, 1 - k}, {1, 1 - k}, {0.5, 1}, {0, 1 - k}, {t, 1 - k}});
    }
    // Up, and also any direction letter not listed above.
    default: {
        const double k = a2 * s.ss / s.h();
        return polygon(s, {{t, 1}, {r, 1}, {r, k}, {1, k}, {0.5, 0}, {0, k}, {t, k}});
    }
    }
}

QPainterPath donut(const Shape& s)
{
    // The ring's thickness is the same on both axes: 25000 in a 200 x 100 rectangle gives 25.
    const double d = s.adj("adj", 25000) * s.ss;
    QPainterPath p;
    // With the odd-even rule the area inside both ellipses counts as outside, which makes the
    // hole.
    p.setFillRule(Qt::OddEvenFill);
    p.addEllipse(s.r);
    p.addEllipse(s.r.adjusted(d, d, -d, -d));
    return p;
}

// "star<n>" with 2 < n <= 32; 0 for any other name.
int starPoints(const QString& name)
{
    // A bare "star" has no number to parse and is turned away together with other names.
    if (!name.startsWith(QLatin1String("star")) || name.size() == 4)
        return 0;
    bool ok = false;
    const int n = name.mid(4).toInt(&ok);
    return ok && n > 2 && n <= 32 ? n : 0;
}

// Builds 2n corners that alternate between the outer ellipse and one shrunk by u. For star4 the
// adjust value sets u, with the default 12500 giving 0.25; star5 has a fixed 0.382, about the
// ratio of a regular five-pointed star, and the others use 0.5.
QPainterPath star(const Shape& s, int n, const QString& name)
{
    const double u = name == QLatin1String("star5")   ? 0.382
                     : name == QLatin1String("star4") ? 2 * s.adj("adj", 12500)
                                                      : 0.5;
    const QPointF c = s.r.center();
    QPolygonF points;
    for (int i = 0; i < 2 * n; ++i) {
        const double factor = i % 2 == 0 ? 1 : u;
        // Subtracting a quarter turn puts the first tip at the top. As y grows downwards the
        // corners then run clockwise, 36 degrees apart for n = 5.
        const double angle = i * std::numbers::pi / n - std::numbers::pi / 2;
        points << QPointF(c.x() + std::cos(angle) * factor * s.w() / 2, c.y() + std::sin(angle) * factor * s.h() / 2);
    }
    QPainterPath p;
    p.addPolygon(points);
    p.closeSubpath();
    return p;
}

using Recipe = std::function<QPainterPath(const Shape&)>;

// One recipe shared by the names that have the same outline.
struct PresetRow {
    QStringList names;
    Recipe path;
};

// The presets by name (no name is in two rows). Names starting with
// "bentConnector" or "curvedConnector" and the stars are matched before the
// table; any other name is the rectangle.
const std::vector<PresetRow>& presets()
{
    // Built once, on the first call, and read-only afterwards; the initialisation of a local
    // static is thread-safe in C++.
    static const std::vector<PresetRow> rows{
        {{"ellipse", "flowChartConnector"}, ellipse},
        {{"roundRect", "flowChartAlternateProcess"},
         [](const Shape& s) { return rounded(s, s.adj("adj", 16667) * s.ss); }},
        {{"flowChartTerminator"}, [](const Shape& s) { return rounded(s, s.ss / 2); }},
        {{"line", "straightConnector1"}, line},
        {{"triangle", "flowChartExtract"},
         [](const Shape& s) { return polygon(s, {{s.adj("adj", 50000), 0}, {1, 1}, {0, 1}}); }},
        {{"rtTriangle"}, [](const Shape& s) { return polygon(s, {{0, 0}, {1, 1}, {0, 1}}); }},
        {{"diamond", "flowChartDecision"},
         [](const Shape& s) { return polygon(s, {{0.5, 0}, {1, 0.5}, {0.5, 1}, {0, 0.5}}); }},
        {{"parallelogram", "flowChartInputOutput"},
         [](const Shape& s) {
             // The slant is measured against the shorter side and then divided by the width,
             // because polygon points are fractions: 25000 in 200 x 100 gives 0.25 * 100 / 200 =
             // 0.125. The trapezoid, hexagon, home plate and chevron use the same conversion.
             const double a = s.adj("adj", 25000) * s.ss / s.w();
             return polygon(s, {{a, 0}, {1, 0}, {1 - a, 1}, {0, 1}});
         }},
        {{"trapezoid"},
         [](const Shape& s) {
             const double a = s.adj("adj", 25000) * s.ss / s.w();
             return polygon(s, {{a, 0}, {1 - a, 0}, {1, 1}, {0, 1}});
         }},
        {{"pentagon"},
         [](const Shape& s) { return polygon(s, {{0.5, 0}, {1, 0.38}, {0.81, 1}, {0.19, 1}, {0, 0.38}}); }},
        {{"hexagon"},
         [](const Shape& s) {
             const double a = s.adj("adj", 25000) * s.ss / s.w();
             return polygon(s, {{a, 0}, {1 - a, 0}, {1, 0.5}, {1 - a, 1}, {a, 1}, {0, 0.5}});
         }},
        {{"octagon"},
         [](const Shape& s) {
             // One length d is turned into a fraction for each axis, so the corners are cut at 45
             // degrees even when the shape is not square. In 200 x 100 the default d is about
             // 29.3, giving a = 0.146 and b = 0.293.
             const double d = s.adj("adj", 29289) * s.ss, a = d / s.w(), b = d / s.h();
             return polygon(s, {{a, 0}, {1 - a, 0}, {1, b}, {1, 1 - b}, {1 - a, 1}, {a, 1}, {0, 1 - b}, {0, b}});
         }},
        {{"plus", "mathPlus"},
         [](const Shape& s) {
             // As in the octagon, d is one length on both axes, here the depth of the notch cut
             // from each corner.
             const double d = s.adj("adj", 25000) * s.ss, a = d / s.w(), b = d / s.h();
             return polygon(s, {{a, 0}, {1 - a, 0}, {1 - a, b}, {1, b}, {1, 1 - b}, {1 - a, 1 - b}, {1 - a, 1},
                                {a, 1}, {a, 1 - b}, {0, 1 - b}, {0, b}, {a, b}});
         }},
        {{"homePlate"},
         [](const Shape& s) {
             const double e = 1 - s.adj("adj", 50000) * s.ss / s.w();
             return polygon(s, {{0, 0}, {e, 0}, {1, 0.5}, {e, 1}, {0, 1}});
         }},
        {{"chevron"},
         [](const Shape& s) {
             // The notch on the left and the point on the right have the same depth a, which keeps
             // the slanted edges parallel.
             const double a = s.adj("adj", 50000) * s.ss / s.w();
             return polygon(s, {{0, 0}, {1 - a, 0}, {1, 0.5}, {1 - a, 1}, {0, 1}, {a, 0.5}});
         }},
        {{"rightArrow"}, [](const Shape& s) { return arrow(s, 'r'); }},
        {{"leftArrow"}, [](const Shape& s) { return arrow(s, 'l'); }},
        {{"downArrow"}, [](const Shape& s) { return arrow(s, 'd'); }},
        {{"upArrow"}, [](const Shape& s) { return arrow(s, 'u'); }},
        {{"donut"}, donut},
    };
    return rows;
}

QPainterPath presetPath(const QString& name, const Shape& s)
{
    // Bent and curved connectors are drawn as a straight line from the top left to the bottom
    // right corner.
    if (name.startsWith(QLatin1String("bentConnector")) || name.startsWith(QLatin1String("curvedConnector")))
        return line(s);
    // A count of 0 means that the name is no usable star, so "star2" goes on to the table, matches
    // nothing there and ends as the rectangle.
    if (const int n = starPoints(name))
        return star(s, n, name);
    for (const PresetRow& row : presets())
        if (row.names.contains(name))
            return row.path(s);
    QPainterPath p;
    p.addRect(s.r);
    return p;
}

// One "path" of a custom geometry, added to `out`.
void addCustomPath(QPainterPath& out, const Node& path, const QRectF& r, double scale)
{
    const double pw = path.number("w", 0), ph = path.number("h", 0);
    // A path with its own w and h is stretched to the rectangle: w 1000 over 300 pixels gives 0.3
    // per unit. Without a positive size on an axis its units are taken as EMU and scaled like the
    // rest of the slide.
    const double sx = pw > 0 ? r.width() / pw : scale, sy = ph > 0 ? r.height() / ph : scale;
    const auto point = [&](const Node& pt) { return QPointF(r.x() + pt.number("x", 0) * sx, r.y() + pt.number("y", 0) * sy); };
    for (const Node& command : path.children) {
        // Points are gathered before the command is looked at, so that the tests below can skip a
        // command with too few points instead of reading past the end.
        std::vector<QPointF> pts;
        for (const Node& c : command.children)
            if (c.name == QLatin1String("pt"))
                pts.push_back(point(c));
        const QString& name = command.name;
        if (name == QLatin1String("moveTo") && pts.size() >= 1) {
            out.moveTo(pts[0]);
        } else if (name == QLatin1String("lnTo") && pts.size() >= 1) {
            out.lineTo(pts[0]);
        } else if (name == QLatin1String("cubicBezTo") && pts.size() >= 3) {
            out.cubicTo(pts[0], pts[1], pts[2]);
        } else if (name == QLatin1String("quadBezTo") && pts.size() >= 2) {
            out.quadTo(pts[0], pts[1]);
        } else if (name == QLatin1String("close")) {
            out.closeSubpath();
        } else if (name == QLatin1String("arcTo")) {
            // The radii are scaled per axis like the points, so an arc stays joined to its
            // neighbours when the path is stretched unevenly.
            const double rx = command.number("wR", 0) * sx, ry = command.number("hR", 0) * sy;
            const double st = command.number("stAng", 0) / 60000, sw = command.number("swAng", 0) / 60000;
            const double a = st * std::numbers::pi / 180;
            const QPointF at = out.currentPosition();
            // The current position is the arc's start, so the ellipse's centre is found by going
            // back from it along the start angle. From (100, 50) with radii 20 and start 0 the
            // centre is (80, 50), and a sweep of 90 ends at (80, 70). DrawingML angles run
            // clockwise and Qt's anticlockwise, hence the minus signs.
            out.arcTo(QRectF(at.x() - rx * std::cos(a) - rx, at.y() - ry * std::sin(a) - ry, 2 * rx, 2 * ry), -st, -sw);
        }
    }
}

}  // namespace

// Returns the raw number, in 100000ths for the shapes here; callers do the division. "val 25000"
// gives 25000, while entries with another kind of formula are passed over, so the default applies
// if nothing else matches.
double adjustValue(const Node& geometry, const QString& name, double otherwise)
{
    const Node* list = geometry.child(QStringLiteral("avLst"));
    if (!list)
        return otherwise;
    for (const Node& gd : list->children) {
        const QString formula = gd.attribute(QStringLiteral("fmla"));
        if (gd.attribute(QStringLiteral("name")) == name && formula.startsWith(QLatin1String("val ")))
            return formula.mid(4).toDouble();
    }
    return otherwise;
}

// Custom geometry comes first, with its "path" elements merged into one outline. If that comes out
// empty the preset is used, and without a preset the plain rectangle.
QPainterPath SlideContext::geometryPath(const Node* properties, const QRectF& rect) const
{
    if (const Node* list = properties ? properties->path(QStringLiteral("custGeom/pathLst")) : nullptr) {
        QPainterPath custom;
        for (const Node& path : list->children)
            if (path.name == QLatin1String("path"))
                addCustomPath(custom, path, rect, scale);
        if (!custom.isEmpty())
            return custom;
    }
    // Static because Shape holds a reference to it.
    static const Node noGeometry;
    const Node* preset = properties ? properties->child(QStringLiteral("prstGeom")) : nullptr;
    const QString name = preset ? preset->attribute(QStringLiteral("prst"), QStringLiteral("rect")) : QStringLiteral("rect");
    return presetPath(name, Shape{rect, std::min(rect.width(), rect.height()), preset ? *preset : noGeometry});
}

// The area for text inside a preset shape. The names in the table have fixed insets, the rounded
// rectangle, chevron and home plate derive theirs from the adjust value, and other shapes use the
// whole rectangle.
QRectF presetTextRect(const Node& prstGeom, const QRectF& r)
{
    static const struct {
        const char* names;
        // Insets from the left, top, right and bottom as fractions of the sides; the right one is
        // `rr` because `r` is the rectangle.
        double l, t, rr, b;
    } insets[] = {
        {"ellipse", 0.146, 0.146, 0.146, 0.146},  {"diamond flowChartDecision", 0.25, 0.25, 0.25, 0.25},
        {"triangle", 0.25, 0.5, 0.25, 0},         {"rtTriangle", 0.0833, 0.5, 0.5, 0},
        {"star5", 0.25, 0.38, 0.25, 0.19},        {"pentagon", 0.19, 0.19, 0.19, 0},
        {"hexagon octagon", 0.14, 0.14, 0.14, 0.14}, {"parallelogram trapezoid", 0.17, 0.17, 0.17, 0},
        {"rightArrow", 0, 0.25, 0.25, 0.25},      {"leftArrow", 0.25, 0.25, 0, 0.25},
        {"plus mathPlus", 0.25, 0.25, 0.25, 0.25},
    };
    const QString name = prstGeom.attribute(QStringLiteral("prst"), QStringLiteral("rect"));
    for (const auto& row : insets)
        if (QString::fromLatin1(row.names).split(QLatin1Char(' ')).contains(name))
            return insetRect(r, row.l, row.t, row.rr, row.b);
    const double ss = std::min(r.width(), r.height());
    if (name == QLatin1String("roundRect")) {
        // At 45 degrees a corner arc lies about 0.29 of its radius (1 - 1/sqrt 2) in from each
        // side, so text inset by that much clears the curve. In 200 x 100 the default gives
        // 0.16667 * 100 * 0.29 = 4.8.
        const double d = adjustValue(prstGeom, QStringLiteral("adj"), 16667) / 100000 * ss * 0.29;
        return r.adjusted(d, d, -d, -d);
    }
    if (name == QLatin1String("chevron") || name == QLatin1String("homePlate")) {
        // The width test avoids a division by zero. In 200 x 100 the default a is 0.25: a chevron
        // loses that on both sides, a home plate half of it, 0.125, on the right.
        const double a = r.width() > 0 ? adjustValue(prstGeom, QStringLiteral("adj"), 50000) / 100000 * ss / r.width() : 0;
        return name == QLatin1String("chevron") ? insetRect(r, a, 0, a, 0) : insetRect(r, 0, 0, a / 2, 0);
    }
    return r;
}

}  // namespace kvn::pptx
