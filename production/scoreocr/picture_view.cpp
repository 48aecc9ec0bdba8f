/*
 * Shows a picture with its regions and turns mouse and key input into callbacks. A press picks a
 * drag mode and remembers the start, moves compute dragRect from that start, and the release
 * either reports the result or drops it; until then the stored regions stay as they were and
 * painting substitutes dragRect. Hit tests and painting share pictureRect and toWidget, so what is
 * seen is what is hit. Sizes that concern the hand, such as handles and minimum drags, are in
 * widget pixels, while rectangles that are kept or reported are picture fractions.
 */
#include "production/scoreocr/picture_view.h"

#include "production/scoreocr/ocr_readers.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <array>
#include <cmath>

namespace kvn::ocr {

namespace {

constexpr double kHandle = 7.0;
// A handle drawn 7 pixels wide is therefore hit within a square of 7 + 2 * 4 = 15.
constexpr double kHandleReach = 4.0;  // the hit area grows by this on every side
constexpr double kMinDrawn = 6.0;     // widget pixels
constexpr double kMinMoved = 4.0;
const QRectF kUnit(0, 0, 1, 1);

// Corners in the order the handles are tested: top-left, top-right,
// bottom-left, bottom-right.
std::array<QPointF, 4> corners(const QRectF& r)
{
    return {r.topLeft(), r.topRight(), r.bottomLeft(), r.bottomRight()};
}

QRectF square(QPointF centre, double side)
{
    return QRectF(centre.x() - side / 2, centre.y() - side / 2, side, side);
}

// A moved rectangle goes back inside with its size kept, then is cut.
QRectF pushedInside(QRectF r)
{
    if (r.left() < 0)
        r.moveLeft(0);
    if (r.top() < 0)
        r.moveTop(0);
    if (r.right() > 1)
        r.moveRight(1);
    if (r.bottom() > 1)
        r.moveBottom(1);
    return r & kUnit;
}

QColor stateColour(int state)
{
    switch (state) {
    case 1:
        return QColor("#2ECC71");
    case 2:
        return QColor("#FF5A4E");
    default:
        return QColor("#5DADE2");
    }
}

}  // namespace

QRectF unitRect(double x, double y, double w, double h)
{
    const OcrRegion defaults;
    // Needed before the clamp: NaN fails both of its comparisons and would come out unchanged.
    const auto finite = [](double v, double fallback) { return std::isfinite(v) ? v : fallback; };
    const double left = std::clamp(finite(x, defaults.x), 0.0, 1.0);
    const double top = std::clamp(finite(y, defaults.y), 0.0, 1.0);
    // The size is limited by the room left after the position, so x = 0.8 with w = 0.5 gives a
    // width of 0.2.
    const double width = std::clamp(finite(w, defaults.w), 0.0, 1.0 - left);
    const double height = std::clamp(finite(h, defaults.h), 0.0, 1.0 - top);
    return QRectF(left, top, width, height);
}

PictureView::PictureView(QWidget* parent) : QWidget(parent)
{
    setMinimumSize(480, 270);
    // Without tracking, move events arrive only while a button is down, and the cursor could not
    // change over a handle.
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
}

QRectF PictureView::pictureRect() const
{
    // The fit leaves at least 4 pixels on each side. At 480 x 270 a 16:9 frame gets a box of 472 x
    // 262, becomes about 466 x 262 and is centred at about (7, 4).
    const QSizeF base = picture.isNull() ? QSizeF(16, 9) : QSizeF(picture.size());
    const QSizeF fitted = base.scaled(QSizeF(width() - 8.0, height() - 8.0), Qt::KeepAspectRatio);
    return QRectF((width() - fitted.width()) / 2, (height() - fitted.height()) / 2, fitted.width(), fitted.height());
}

QRectF PictureView::toWidget(QRectF r) const
{
    const QRectF p = pictureRect();
    return QRectF(p.left() + r.x() * p.width(), p.top() + r.y() * p.height(), r.width() * p.width(),
                  r.height() * p.height());
}

QPointF PictureView::toPicture(QPointF point) const
{
    const QRectF p = pictureRect();
    // Avoids a division by zero when the fitted picture has no area.
    if (p.width() <= 0 || p.height() <= 0)
        return {};
    // Clamped, so a drag that leaves the picture, or the widget, stops at the picture's edge.
    return QPointF(std::clamp((point.x() - p.left()) / p.width(), 0.0, 1.0),
                   std::clamp((point.y() - p.top()) / p.height(), 0.0, 1.0));
}

int PictureView::handleAt(QPointF p) const
{
    for (const ViewRegion& region : regions) {
        // Only the selected region has handles, and an empty selectedId selects nothing, even if a
        // region has an empty id.
        if (region.id != selectedId || selectedId.empty())
            continue;
        const auto points = corners(toWidget(region.rect));
        for (int i = 0; i < 4; ++i)
            if (square(points[std::size_t(i)], kHandle + 2 * kHandleReach).contains(p))
                return TopLeft + i;
    }
    return None;
}

void PictureView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    setFocus(Qt::MouseFocusReason);
    const QPointF at = event->position();
    pressPoint = toPicture(at);
    // Handles go before the region bodies, because their hit squares reach outside the selected
    // region and may lie over a neighbour.
    if (const int handle = handleAt(at); handle != None) {
        for (const ViewRegion& region : regions)
            if (region.id == selectedId) {
                dragMode = handle;
                dragId = region.id;
                startRect = dragRect = region.rect;
                return;
            }
    }
    // Backwards, since regions are painted in list order and the last one lies on top.
    for (auto region = regions.rbegin(); region != regions.rend(); ++region) {
        if (!toWidget(region->rect).contains(at))
            continue;
        // Copies, because the window may rewrite the regions list in onSelect, after which the
        // iterator must not be used.
        const std::string id = region->id;
        const QRectF rect = region->rect;
        selectedId = id;
        if (onSelect)
            onSelect(id);
        dragMode = Moving;
        dragId = id;
        startRect = dragRect = rect;
        update();
        return;
    }
    // No region was hit, so a new one begins as an empty rectangle at the press point; startRect
    // plays no part in this mode.
    dragMode = Drawing;
    dragRect = QRectF(pressPoint, QSizeF(0, 0));
    update();
}

void PictureView::mouseMoveEvent(QMouseEvent* event)
{
    const QPointF at = event->position();
    if (dragMode == None) {
        setCursor(handleAt(at) != None ? Qt::SizeFDiagCursor : Qt::CrossCursor);
        return;
    }
    const QPointF p = toPicture(at);
    // Measured from the press point and applied to startRect, not to the last dragRect, so steps
    // do not add up errors and a pointer coming back from beyond an edge finds the region where it
    // should be.
    const QPointF d = p - pressPoint;
    const QRectF& s = startRect;
    QRectF next;
    switch (dragMode) {
    case Drawing:
        next = QRectF(pressPoint, p);
        break;
    case Moving:
        next = s.translated(d);
        break;
    case TopLeft:
        next = QRectF(s.topLeft() + d, s.bottomRight());
        break;
    case TopRight:
        next = QRectF(QPointF(s.left(), s.top() + d.y()), QPointF(s.right() + d.x(), s.bottom()));
        break;
    case BottomLeft:
        next = QRectF(QPointF(s.left() + d.x(), s.top()), QPointF(s.right(), s.bottom() + d.y()));
        break;
    default:
        next = QRectF(s.topLeft(), s.bottomRight() + d);
        break;
    }
    // Pulling a corner past the opposite one turns the rectangle over: with left 0.2 and right
    // 0.5, moving the left edge by 0.4 gives 0.6 to 0.5, which becomes 0.5 to 0.6.
    next = next.normalized();
    // A move keeps its size at the border, while drawing and resizing are cut there.
    dragRect = dragMode == Moving ? pushedInside(next) : next & kUnit;
    update();
}

void PictureView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || dragMode == None)
        return;
    const int mode = dragMode;
    // Cleared before the callbacks, so they find the gesture finished and a repaint they cause
    // uses the stored rectangles.
    dragMode = None;
    const QRectF w = toWidget(dragRect);
    if (mode == Drawing) {
        if (w.width() >= kMinDrawn && w.height() >= kMinDrawn && onDrawn)
            onDrawn(dragRect);
    } else {
        // qFuzzyCompare compares relative to the values and is of no use near 0, so both sides are
        // shifted by 1. A plain click leaves the rectangle equal and reports no move.
        const bool changed = !qFuzzyCompare(dragRect.x() + 1, startRect.x() + 1) ||
                             !qFuzzyCompare(dragRect.y() + 1, startRect.y() + 1) ||
                             !qFuzzyCompare(dragRect.width() + 1, startRect.width() + 1) ||
                             !qFuzzyCompare(dragRect.height() + 1, startRect.height() + 1);
        // A rectangle resized below 4 pixels either way is dropped; the region shows its old place
        // again, because its rect was not touched during the drag.
        if (changed && w.width() >= kMinMoved && w.height() >= kMinMoved) {
            // The view updates its own copy first, so the region does not jump back before the
            // window writes the list again.
            for (ViewRegion& region : regions)
                if (region.id == dragId)
                    region.rect = dragRect;
            const std::string id = dragId;
            if (onMoved)
                onMoved(id, dragRect);
        }
    }
    dragId.clear();
    update();
}

void PictureView::keyPressEvent(QKeyEvent* event)
{
    const bool removal = event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace;
    if (removal && !selectedId.empty() && onDelete) {
        // A copy, since the callback gets a reference and may clear or change selectedId while it
        // runs.
        const std::string id = selectedId;
        onDelete(id);
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void PictureView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor("#141618"));
    const QRectF frame = pictureRect();
    if (picture.isNull()) {
        painter.fillRect(frame, QColor("#202326"));
        painter.setPen(QColor("#AEB4BA"));
        painter.drawText(frame, Qt::AlignCenter | Qt::TextWordWrap,
                         message.isEmpty() ? QStringLiteral("No picture") : message);
    } else {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(frame, picture);
    }
    painter.setRenderHint(QPainter::Antialiasing);
    // Set before the regions are painted: paintRegion measures its labels with the painter's
    // current font.
    QFont font = painter.font();
    font.setPixelSize(12);
    font.setWeight(QFont::Bold);
    painter.setFont(font);
    for (const ViewRegion& region : regions)
        paintRegion(painter, region);
    if (dragMode == Drawing) {
        painter.setPen(QPen(QColor("#FFD000"), 1.5, Qt::DashLine));
        painter.setBrush(QColor(255, 208, 0, 30));
        painter.drawRect(toWidget(dragRect));
    }
}

void PictureView::paintRegion(QPainter& painter, const ViewRegion& region) const
{
    // Relies on the enum order: Moving and the four corner modes are all at or above Moving,
    // Drawing is below.
    const bool dragged = dragMode >= Moving && region.id == dragId;
    const QRectF v = toWidget(dragged ? dragRect : region.rect);
    const bool selected = !selectedId.empty() && region.id == selectedId;
    const QColor colour = selected ? QColor("#FFD000") : stateColour(region.state);
    painter.setPen(QPen(colour, selected ? 2.0 : 1.5, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(v);

    QColor dotted = colour;
    dotted.setAlpha(110);
    painter.setPen(QPen(dotted, 1, Qt::DotLine));
    for (double s : region.splits) {
        const double x = v.left() + s * v.width();
        painter.drawLine(QPointF(x, v.top()), QPointF(x, v.bottom()));
    }

    const QString text = region.value.isEmpty() ? region.label : region.label + QStringLiteral("  ") + region.value;
    const QFontMetricsF metrics(painter.font());
    const QSizeF box(metrics.horizontalAdvance(text) + 10, metrics.height() + 4);
    // A place is blocked if it leaves the widget at the top or bottom, or covers another region's
    // rectangle.
    const auto blocked = [&](const QRectF& label) {
        if (label.top() < 0 || label.bottom() > height())
            return true;
        return std::any_of(regions.begin(), regions.end(), [&](const ViewRegion& other) {
            return other.id != region.id && label.intersects(toWidget(other.rect));
        });
    };
    // Tries above the region, then below, then settles for inside its top edge without a further
    // test. With the region's top at 10 and a label 19 high, the first place starts at -9 and is
    // refused.
    QRectF label(QPointF(v.left(), v.top() - box.height()), box);
    if (blocked(label)) {
        label.moveTop(v.bottom() + 1);
        if (blocked(label))
            label.moveTop(v.top() + 1);
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 170));
    painter.drawRoundedRect(label, 3, 3);
    painter.setPen(colour);
    painter.drawText(label, Qt::AlignCenter, text);

    if (selected) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
        // The same corners that handleAt tests, drawn at the bare handle size without the extra
        // reach.
        for (const QPointF& corner : corners(v))
            painter.drawRect(square(corner, kHandle));
    }
}

}  // namespace kvn::ocr
