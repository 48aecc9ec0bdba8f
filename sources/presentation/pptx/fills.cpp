// DrawingML fills: reading "noFill", "solidFill", "gradFill", "blipFill"
// and "pattFill", theme style fills, and painting them over a path.
#include "sources/presentation/pptx/slide_context.h"

#include <QBrush>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>
#include <algorithm>
#include <cmath>
#include <numbers>

namespace kvn::pptx {

namespace {

const QStringList kFillNames{"noFill", "solidFill", "gradFill", "blipFill", "pattFill"};

// A tiled picture below this many pixels per picture pixel is a degenerate
// scale ("sx" 0): it is not painted rather than filled with a huge brush.
constexpr double kMinTileScale = 1e-3;

// The stops are handed over as they are: parseFill has already clamped and sorted them, and
// QGradient::setStops needs positions within 0..1 in ascending order.
QGradientStops gradientStops(const Fill& fill)
{
    QGradientStops stops;
    for (const auto& [at, colour] : fill.stops)
        stops.append({at, colour});
    return stops;
}

}  // namespace

// Insets are in 100000ths of the picture's sides. For a picture 1000 wide, l 10000 and r 20000
// give x 100 and width 700; l -10000 alone gives x -100 and width 1100.
QRectF sourceRect(const Node& srcRect, QSize size)
{
    const double l = srcRect.number("l", 0) / 100000, t = srcRect.number("t", 0) / 100000;
    const double r = srcRect.number("r", 0) / 100000, b = srcRect.number("b", 0) / 100000;
    const double w = size.width(), h = size.height();
    return QRectF(w * l, h * t, w * (1 - l - r), h * (1 - t - b));
}

QImage duotone(const QImage& picture, const QColor& first, const QColor& second)
{
    // Unpremultiplied pixels are needed here, so that the grey level is that of the colour itself
    // and not darkened by its alpha. The result goes back to premultiplied at the end.
    QImage image = picture.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = row[x];
            // The weights add up to 32 and the shift divides by 32, so white gives exactly 1 and
            // the second colour, and black gives 0 and the first.
            const double grey = ((qRed(p) * 11 + qGreen(p) * 16 + qBlue(p) * 5) >> 5) / 255.0;
            const auto mix = [grey](int a, int b) { return std::clamp(int(a + (b - a) * grey), 0, 255); };
            row[x] = qRgba(mix(first.red(), second.red()), mix(first.green(), second.green()),
                           mix(first.blue(), second.blue()), qAlpha(p));
        }
    }
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// The first fill child decides. With none the kind stays Unset, which a caller can tell apart from
// an explicit "noFill", although paintFill paints nothing for either.
Fill SlideContext::fill(const Node* properties, const Part& holder, const QColor& placeholder)
{
    if (properties)
        for (const Node& c : properties->children)
            if (kFillNames.contains(c.name))
                return parseFill(c, holder, placeholder);
    return {};
}

Fill SlideContext::parseFill(const Node& e, const Part& holder, const QColor& placeholder)
{
    Fill f;
    if (e.name == QLatin1String("noFill")) {
        f.kind = FillKind::None;
    } else if (e.name == QLatin1String("solidFill")) {
        f.kind = FillKind::Solid;
        // With no colour child this stays invalid, and paintFill then uses black.
        f.colour = firstColour(&e, placeholder);
    } else if (e.name == QLatin1String("pattFill")) {
        f.kind = FillKind::Solid;  // the pattern's foreground, flat
        f.colour = firstColour(e.child(QStringLiteral("fgClr")), placeholder);
    } else if (e.name == QLatin1String("gradFill")) {
        f.kind = FillKind::Gradient;
        if (const Node* list = e.child(QStringLiteral("gsLst")))
            for (const Node& gs : list->children)
                if (gs.name == QLatin1String("gs"))
                    f.stops.emplace_back(std::clamp(gs.number("pos", 0) / 100000, 0.0, 1.0),
                                         firstColour(&gs, placeholder));
        // Files may list stops out of order. The stable sort keeps stops at the same position in
        // document order, so a hard edge between two colours does not flip.
        std::stable_sort(f.stops.begin(), f.stops.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        // Angles are in 60000ths of a degree: the default 5400000 is 90, top to bottom, the same
        // as Fill's own default when "lin" is absent.
        if (const Node* lin = e.child(QStringLiteral("lin")))
            f.angle = lin->number("ang", 5400000) / 60000;
        if (const Node* path = e.child(QStringLiteral("path"))) {
            f.radial = true;
            if (const Node* r = path->child(QStringLiteral("fillToRect"))) {
                // The focus is the middle of the fillToRect rectangle: l 50000 and r 50000 give
                // 0.5, while l 100000 and r 0 give 1, the right edge.
                f.focusX = (r->number("l", 0) + 100000 - r->number("r", 0)) / 200000;
                f.focusY = (r->number("t", 0) + 100000 - r->number("b", 0)) / 200000;
            }
        }
    } else if (e.name == QLatin1String("blipFill")) {
        f.kind = FillKind::Picture;
        const Node* blip = e.child(QStringLiteral("blip"));
        f.picture = package.picture(holder, blip ? blip->attribute(QStringLiteral("r:embed")) : QString());
        if (const Node* duo = blip ? blip->child(QStringLiteral("duotone")) : nullptr; duo && !f.picture.isNull()) {
            std::vector<QColor> colours;
            for (const Node& c : duo->children)
                if (const QColor found = colour(c, placeholder); found.isValid())
                    colours.push_back(found);
            // Two colours are the ends of the recolouring; with fewer the picture keeps its own,
            // and further ones are ignored.
            if (colours.size() >= 2)
                f.picture = duotone(f.picture, colours[0], colours[1]);
        }
        // A picture that could not be had becomes None, so painting has no null image to deal with
        // and the crop below has a real size to work from.
        if (f.picture.isNull()) {
            f.kind = FillKind::None;
            return f;
        }
        if (const Node* src = e.child(QStringLiteral("srcRect")))
            f.sourceRect = sourceRect(*src, f.picture.size());
        if (const Node* tile = e.child(QStringLiteral("tile"))) {
            f.tile = true;
            // 9525 EMU is one pixel at 96 dpi, and `scale` turns EMU into output pixels. With sx
            // 50000 and a scale of 0.0002 a picture pixel covers 0.5 * 9525 * 0.0002 = 0.95 output
            // pixels.
            f.tileScale = tile->number("sx", 100000) / 100000 * 9525 * scale;
        }
    }
    return f;
}

Fill SlideContext::styleFill(const QString& list, int index, const QColor& placeholder, const Part& holder)
{
    const Node* styles = formatScheme ? formatScheme->child(list) : nullptr;
    // The index is 1-based, so 2 picks children[1]. Testing index >= 1 first keeps a negative
    // value from turning into a huge size_t. A theme fill's picture id belongs to the theme part,
    // so that part is the holder whenever there is a theme.
    if (styles && index >= 1 && size_t(index) <= styles->children.size())
        return parseFill(styles->children[size_t(index) - 1], theme ? *theme : holder, placeholder);
    Fill f;
    f.kind = FillKind::Solid;
    f.colour = placeholder;
    return f;
}

// `path` limits what is painted, while `r` is the frame that gradients, tiles and pictures are
// laid out in.
void SlideContext::paintFill(QPainter& painter, const QPainterPath& path, const QRectF& r, const Fill& f) const
{
    switch (f.kind) {
    case FillKind::Solid:
        painter.fillPath(path, QBrush(f.colour.isValid() ? f.colour : QColor(Qt::black)));
        return;
    case FillKind::Gradient: {
        if (f.stops.empty())
            return;
        if (f.radial) {
            const QPointF centre(r.x() + r.width() * f.focusX, r.y() + r.height() * f.focusY);
            // The radius reaches the corner farthest from the centre, so the last stop lands
            // there. In a 100 x 60 rectangle a centred focus gives hypot(50, 30) = 58.3, and one
            // at the top left gives hypot(100, 60) = 116.6.
            const double radius = std::hypot(std::max(r.right() - centre.x(), centre.x() - r.left()),
                                             std::max(r.bottom() - centre.y(), centre.y() - r.top()));
            QRadialGradient gradient(centre, radius);
            gradient.setStops(gradientStops(f));
            painter.fillPath(path, gradient);
            return;
        }
        const double a = f.angle * std::numbers::pi / 180, c = std::cos(a), s = std::sin(a);
        // Half the rectangle's extent along the gradient direction, so that the first and last
        // stops fall on its outermost edges or corners. For 200 x 100 this is 100 at 0 degrees, 50
        // at 90 and about 106 at 45.
        const double half = (r.height() * std::fabs(s) + r.width() * std::fabs(c)) * 0.5;
        const QPointF centre = r.center(), step(half * c, half * s);
        QLinearGradient gradient(centre - step, centre + step);
        gradient.setStops(gradientStops(f));
        gradient.setSpread(QGradient::PadSpread);
        painter.fillPath(path, gradient);
        return;
    }
    case FillKind::Picture:
        if (f.tile) {
            // The negated comparison also catches NaN, which `<` would let through.
            if (!(f.tileScale >= kMinTileScale) || !std::isfinite(f.tileScale))
                return;
            QBrush brush(f.picture);
            // The scale comes first and the move second, so the tiles start at the rectangle's top
            // left corner; the other way round the offset would be scaled too.
            brush.setTransform(QTransform::fromScale(f.tileScale, f.tileScale) *
                               QTransform::fromTranslate(r.left(), r.top()));
            painter.fillPath(path, brush);
            return;
        }
        // The clip has to be undone for whatever is painted next. Intersecting keeps a clip the
        // caller has already set.
        painter.save();
        painter.setClipPath(path, Qt::IntersectClip);
        painter.drawImage(r, f.picture, f.sourceRect.isNull() ? QRectF(f.picture.rect()) : f.sourceRect);
        painter.restore();
        return;
    case FillKind::Unset:
    case FillKind::None:
        return;
    }
}

}  // namespace kvn::pptx
