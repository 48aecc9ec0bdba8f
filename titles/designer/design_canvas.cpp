/*
 * Shows a title document scaled to fit a widget and turns mouse drags into change requests for its
 * layers. Painting, hit testing and dragging share one mapping: scale() gives widget pixels per
 * document unit, and docRect() the centred area the document fills. The document and the selection
 * are only read here; a click, a move or a resize goes out through callbacks, and a drag goes on
 * only while a selection is set. A press stores the start geometry, each mouse move works from it,
 * and the release ends the drag.
 */
#include "titles/designer/design_canvas.h"

#include "titles/designer/title_document.h"
#include "titles/draw_ctx.h"
#include "titles/layer_render.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QtMath>
#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

namespace kvn {
namespace {

constexpr int kMargin = 12;
// Keeps the scale above zero, as pointer distances are divided by it.
constexpr double kMinScale = 0.02;
constexpr double kSnapWidgetPixels = 8;
constexpr double kHandleReach = 7;
constexpr double kPreviewMs = 600;

using titles::boolOr;
using titles::numberOr;

double docWidth(const Json& doc)
{
    return numberOr(doc, "width", 1920);
}
double docHeight(const Json& doc)
{
    return numberOr(doc, "height", 1080);
}

// Yields a shared empty array when the layers are missing or not an array, so callers can index
// and loop without a check of their own.
const Json& layersOf(const Json& doc)
{
    static const Json none = Json::array();
    const auto it = doc.is_object() ? doc.find("layers") : doc.end();
    return doc.is_object() && it != doc.end() && it->is_array() ? *it : none;
}

}  // namespace

// Turns the point back by the layer's rotation about its centre, then compares it with the half
// sizes. A 100 by 20 layer at (0, 0) rotated 90 has its centre at (50, 10); the point (50, 50)
// becomes (40, 0) from the centre and is inside.
bool layerContains(const Json& layer, double x, double y)
{
    const double w = numberOr(layer, "w", 0), h = numberOr(layer, "h", 0);
    const double cx = numberOr(layer, "x", 0) + w / 2, cy = numberOr(layer, "y", 0) + h / 2;
    const double a = -qDegreesToRadians(numberOr(layer, "rotation", 0));
    const double dx = x - cx, dy = y - cy;
    const double rx = dx * std::cos(a) - dy * std::sin(a), ry = dx * std::sin(a) + dy * std::cos(a);
    return std::abs(rx) <= w / 2 && std::abs(ry) <= h / 2;
}

// Pulls a position to the start, centre or end of the document. The reach is fixed in widget
// pixels, so it grows in document units as the view shrinks: at scale 0.5 it is 16 units, and a
// 400 wide layer at 750 in a 1920 document lands on 760.
double snapAxis(double value, double size, double docSize, double scale)
{
    const double reach = kSnapWidgetPixels / scale;
    for (double target : {0.0, docSize / 2 - size / 2, docSize - size})
        if (std::abs(value - target) < reach)
            value = target;
    return value;
}

DesignCanvas::DesignCanvas(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("tdCanvas"));
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, moves would arrive only with a button held, and the cursor readout and
    // pointer shape would stand still.
    setMouseTracking(true);
    setMinimumSize(320, 200);
}

DesignCanvas::~DesignCanvas() = default;

// The tighter of the two fits inside the margins. A 984 by 564 widget gives 0.5 for a 1920 by 1080
// document.
double DesignCanvas::scale() const
{
    if (!doc)
        return 1;
    const double s = std::min((height() - 2.0 * kMargin) / docHeight(*doc), (width() - 2.0 * kMargin) / docWidth(*doc));
    return std::isfinite(s) ? std::max(s, kMinScale) : kMinScale;
}

QRectF DesignCanvas::docRect() const
{
    if (!doc)
        return {};
    // Rounded to whole pixels so the picture and its outline sit on the pixel grid.
    const double s = scale();
    const double w = std::round(s * docWidth(*doc)), h = std::round(s * docHeight(*doc));
    return {std::round((width() - w) / 2), std::round((height() - h) / 2), w, h};
}

QPointF DesignCanvas::docPoint(const QPointF& p) const
{
    const QRectF r = docRect();
    const double s = scale();
    return {(p.x() - r.left()) / s, (p.y() - r.top()) / s};
}

// Maps a layer's own box, in widget pixels from its top left corner, to its rotated place in the
// widget. The scale goes into the offsets, not the transform, so pens and text drawn through it
// keep their pixel size.
QTransform DesignCanvas::layerTransform(const Json& layer) const
{
    const QRectF r = docRect();
    const double s = scale();
    const double w = numberOr(layer, "w", 0), h = numberOr(layer, "h", 0);
    QTransform t;
    t.translate(r.left() + (numberOr(layer, "x", 0) + w / 2) * s, r.top() + (numberOr(layer, "y", 0) + h / 2) * s);
    t.rotate(numberOr(layer, "rotation", 0));
    t.translate(-w / 2 * s, -h / 2 * s);
    return t;
}

// Null when the index no longer fits the layers. The pointer leads into the document, so it must
// not be kept across a change to it.
const Json* DesignCanvas::selectedLayer() const
{
    if (!doc || !selected)
        return nullptr;
    const Json& layers = layersOf(*doc);
    if (*selected < 0 || *selected >= int(layers.size()))
        return nullptr;
    return &layers[*selected];
}

bool DesignCanvas::onResizeHandle(const QPointF& p) const
{
    const Json* layer = selectedLayer();
    if (!layer || !boolOr(*layer, "visible", true))
        return false;
    const double s = scale();
    // The same 2 pixel minimum as in paintMarks, so the handle is found where it is drawn even on
    // a layer of no size.
    const QPointF handle = layerTransform(*layer).map(
        QPointF(std::max(numberOr(*layer, "w", 0) * s, 2.0), std::max(numberOr(*layer, "h", 0) * s, 2.0)));
    return std::abs(p.x() - handle.x()) <= kHandleReach && std::abs(p.y() - handle.y()) <= kHandleReach;
}

// The selected layer wins even beneath others, so it can be dragged without picking the one above.
// Otherwise the last match in the list is taken, and -1 means none. Needs a document.
int DesignCanvas::hitTest(double x, double y) const
{
    if (const Json* layer = selectedLayer(); layer && boolOr(*layer, "visible", true) && layerContains(*layer, x, y))
        return *selected;
    const Json& layers = layersOf(*doc);
    for (int i = int(layers.size()) - 1; i >= 0; --i)
        if (boolOr(layers[i], "visible", true) && layerContains(layers[i], x, y))
            return i;
    return -1;
}

QImage DesignCanvas::renderDocument(QSize size, double progress) const
{
    // The picture follows the widget, never the document's own size.
    size = size.boundedTo(this->size() * devicePixelRatioF() + QSize(1, 1)).expandedTo(QSize(16, 9));
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return image;
    // A new QImage holds undefined pixels; clear ones let the chequered ground show through.
    image.fill(Qt::transparent);
    QPainter p(&image);
    renderCustomTitle(p, size.width(), size.height(), *doc, titles::clockMs(), progress, baseDir);
    return image;
}

void DesignCanvas::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QColor("#15191D"));
    if (!doc)
        return;
    const QRectF r = docRect();
    // Squares of 10 from R's corner: one texture brush, not a rectangle each.
    static const QPixmap squares = [] {
        QPixmap tile(20, 20);
        tile.fill(QColor("#383E45"));
        QPainter t(&tile);
        t.fillRect(10, 0, 10, 10, QColor("#2A2F35"));
        t.fillRect(0, 10, 10, 10, QColor("#2A2F35"));
        return tile;
    }();
    p.setBrushOrigin(r.topLeft());
    p.fillRect(r, QBrush(squares));
    p.setBrushOrigin(0, 0);

    double progress = 1;
    // A start time above zero means a preview is running: progress goes from 0 to 1 over
    // kPreviewMs, then the time is cleared and later paints show the finished state.
    if (playStartMs > 0) {
        progress = std::min((titles::clockMs() - playStartMs) / kPreviewMs, 1.0);
        if (progress >= 1)
            playStartMs = 0;
    }
    const double dpr = devicePixelRatioF();
    // Rendered in device pixels and drawn at logical size to stay sharp: at ratio 2, a 960 by 540
    // area gets up to 1920 by 1080 pixels.
    QImage picture = renderDocument(QSize(int(r.width() * dpr), int(r.height() * dpr)), progress);
    if (!picture.isNull()) {
        picture.setDevicePixelRatio(dpr);
        p.drawImage(r.topLeft(), picture);
    }
    p.setPen(QPen(QColor("#4A5562"), 1));
    p.setBrush(Qt::NoBrush);
    // Shifted so the one pixel line runs just outside the picture on all four sides.
    p.drawRect(r.adjusted(-1, -1, 0, 0));

    if (const Json* layer = selectedLayer(); layer && boolOr(*layer, "visible", true))
        paintMarks(p, *layer);
}

void DesignCanvas::paintMarks(QPainter& p, const Json& layer) const
{
    const double s = scale();
    const double bw = std::max(numberOr(layer, "w", 0) * s, 2.0), bh = std::max(numberOr(layer, "h", 0) * s, 2.0);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setTransform(layerTransform(layer));
    p.setBrush(Qt::NoBrush);
    // A wide dark line under the dashed bright one keeps the frame visible on any picture.
    p.setPen(QPen(QColor(0, 0, 0, 128), 3, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    p.drawRect(QRectF(0, 0, bw, bh));
    p.setPen(QPen(QColor("#00C8FF"), 1, Qt::DashLine));
    p.drawRect(QRectF(0, 0, bw, bh));
    QFont font = p.font();
    font.setPixelSize(10);
    p.setFont(font);
    const QString name = QString::fromStdString(titles::stringOr(layer, "name", ""));
    const QRectF tag(0, -17, p.fontMetrics().horizontalAdvance(name) + 8, 15);
    p.fillRect(tag, QColor("#0B7A0B"));
    p.setPen(Qt::white);
    p.drawText(tag, Qt::AlignCenter, name);
    p.setPen(QPen(QColor("#0078D7"), 1));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(bw - 5, bh - 5, 10, 10));
    p.restore();
}

void DesignCanvas::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (onResize)
        onResize();
}

void DesignCanvas::mousePressEvent(QMouseEvent* event)
{
    setFocus(Qt::MouseFocusReason);
    if (event->button() != Qt::LeftButton || !doc)
        return;
    pressPos_ = event->position();
    // Tested before the layers, because half of the handle lies outside its own layer and may
    // cover another. A hit also guarantees that selectedLayer() is not null below.
    if (onResizeHandle(pressPos_)) {
        dragMode = 2;
        const Json& layer = *selectedLayer();
        startW_ = numberOr(layer, "w", 1);
        startH_ = numberOr(layer, "h", 1);
        return;
    }
    const QPointF d = docPoint(pressPos_);
    const int hit = hitTest(d.x(), d.y());
    if (onSelect)
        onSelect(hit);
    // 0 is no drag, 1 moves the layer and 2 resizes it.
    dragMode = hit < 0 ? 0 : 1;
    if (hit >= 0) {
        const Json& layer = layersOf(*doc)[hit];
        startX_ = numberOr(layer, "x", 0);
        startY_ = numberOr(layer, "y", 0);
        startW_ = numberOr(layer, "w", 0);
        startH_ = numberOr(layer, "h", 0);
    }
}

void DesignCanvas::mouseMoveEvent(QMouseEvent* event)
{
    if (!doc)
        return;
    const QPointF pos = event->position();
    const QPointF d = docPoint(pos);
    if (onCursor)
        onCursor(int(std::round(d.x())), int(std::round(d.y())), docRect().contains(pos));
    setCursor(onResizeHandle(pos) ? Qt::SizeFDiagCursor : Qt::SizeAllCursor);
    if (dragMode == 0 || !(event->buttons() & Qt::LeftButton) || !selected || !onChange)
        return;
    // Measured from the press, not from the last move, so the rounding of sent values does not add
    // up over a drag.
    const double dx = pos.x() - pressPos_.x(), dy = pos.y() - pressPos_.y(), s = scale();
    const Qt::KeyboardModifiers mods = event->modifiers();
    if (dragMode == 1) {
        double nx = startX_ + dx / s, ny = startY_ + dy / s;
        // Shift holds the move to the axis with the larger travel; Alt turns snapping off.
        if (mods & Qt::ShiftModifier) {
            if (std::abs(dx) > std::abs(dy))
                ny = startY_;
            else
                nx = startX_;
        }
        if (!(mods & Qt::AltModifier)) {
            nx = snapAxis(nx, startW_, docWidth(*doc), s);
            ny = snapAxis(ny, startH_, docHeight(*doc), s);
        }
        onChange(*selected, Json{{"x", std::round(nx)}, {"y", std::round(ny)}});
        return;
    }
    // Shift keeps the proportions: a 400 by 100 layer dragged 50 pixels right at scale 0.5 becomes
    // 500 by 125. The divisor is at least 1, so a start width of zero cannot divide by zero.
    const double nw = std::max(startW_ + dx / s, 4.0);
    const double nh =
        (mods & Qt::ShiftModifier) ? startH_ * nw / std::max(startW_, 1.0) : std::max(startH_ + dy / s, 4.0);
    onChange(*selected, Json{{"w", std::round(nw)}, {"h", std::round(nh)}});
}

void DesignCanvas::mouseReleaseEvent(QMouseEvent*)
{
    dragMode = 0;
    if (onRelease)
        onRelease();
}

void DesignCanvas::leaveEvent(QEvent*)
{
    // The false flag tells the receiver that the pointer is off the document; the zeros are no
    // real position.
    if (onCursor)
        onCursor(0, 0, false);
}

}  // namespace kvn
