/*
 * Draws the chart overlay and the patch table, and turns mouse drags into new handle positions.
 * Corners are kept as fractions of the picture, and painting and dragging both convert through
 * pictureRect(), so a resize leaves the stored values untouched. A left press stores dragIndex and
 * dragOffset, each move rewrites that corner and calls onMoved, and the release clears dragIndex
 * before it calls onReleased. Painting reads the public fields as they stand and runs no fit
 * itself.
 */
#include "ui/colourmatch/chart_view.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <algorithm>
#include <cmath>

namespace kvn {

namespace {

// In widget pixels, so the grab area stays the same size however large the picture is drawn.
constexpr double kGrabRadius = 22;

QColor colourOf(const ColourTriple& rgb)
{
    return QColor::fromRgbF(static_cast<float>(std::clamp(rgb[0], 0.0, 1.0)),
                            static_cast<float>(std::clamp(rgb[1], 0.0, 1.0)),
                            static_cast<float>(std::clamp(rgb[2], 0.0, 1.0)));
}

// The chart corner (0..3) that lies under handle k.
int cornerUnderHandle(const ChartOrientation& orientation, int k)
{
    // Runs the corner-to-handle rule forwards and looks for k. With rotation 1, corner 3 lands on
    // handle (1 + 3) % 4 = 0; mirrored, corner 2 gives (1 - 2) % 4 = -1, which the added 4 turns
    // into handle 3.
    for (int j = 0; j < 4; ++j) {
        const int handle = orientation.mirrored ? ((orientation.rotation - j) % 4 + 4) % 4
                                                : (orientation.rotation + j) % 4;
        if (handle == k)
            return j;
    }
    // Not reached while k and rotation are both in 0..3, since each handle then has exactly one
    // corner.
    return 0;
}

QColor outlineColour(const ChartView& view, int patch)
{
    // Both lists must cover the patch; if either is too short there is no match to judge and the
    // outline stays neutral white.
    const auto i = static_cast<std::size_t>(patch);
    if (i >= view.patchDeltaE.size() || i >= view.usedPatches.size())
        return QColor(255, 255, 255, 220);
    if (!view.usedPatches[i])
        return QColor(QStringLiteral("#808080"));
    // The limits are exclusive: 5.0 is still amber and 3.0 still green. PatchGrid::paintEvent
    // repeats them for its figures, so change both together.
    const double d = view.patchDeltaE[i];
    return QColor(d > 5 ? QStringLiteral("#FF4040") : d > 3 ? QStringLiteral("#FFC020") : QStringLiteral("#40E070"));
}

}  // namespace

ChartView::ChartView(QWidget* parent) : QWidget(parent)
{
    setMinimumSize(640, 360);
    // Tracking also delivers moves with no button held; mouseMoveEvent drops those because
    // dragIndex is negative.
    setMouseTracking(true);
    setCursor(Qt::CrossCursor);
}

QRectF ChartView::pictureRect() const
{
    const double w = width();
    const double h = height();
    if (image.isNull() || image.height() <= 0 || h <= 0)
        return QRectF(0, 0, w, h);
    const double a = static_cast<double>(image.width()) / image.height();
    // A picture wider than the widget fills its width, otherwise its height. In a 640 x 360 widget
    // a 2:1 picture gets (0, 20, 640, 320) and a square one (140, 0, 360, 360).
    if (a >= w / h)
        return QRectF(0, (h - w / a) / 2, w, w / a);
    return QRectF((w - h * a) / 2, 0, h * a, h);
}

QPointF ChartView::handlePoint(int k) const
{
    const QRectF rect = pictureRect();
    const ChartPoint& c = corners[static_cast<std::size_t>(k)];
    return {rect.x() + rect.width() * c[0], rect.y() + rect.height() * c[1]};
}

int handleAt(const ChartView& view, QPointF point)
{
    int best = -1;
    // Starting at the radius lets one strict comparison enforce both the range limit and the lower
    // index on a tie.
    double bestDistance = kGrabRadius;
    for (int k = 0; k < 4; ++k) {
        const QPointF d = point - view.handlePoint(k);
        const double distance = std::hypot(d.x(), d.y());
        if (distance < bestDistance) {
            best = k;
            bestDistance = distance;
        }
    }
    return best;
}

void ChartView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // A press away from the handles stores -1, so the moves and the release that follow do
    // nothing.
    dragIndex = handleAt(*this, event->position());
    // Remembers where inside the grab area the handle was caught; without it the handle would jump
    // to the pointer on the first move.
    if (dragIndex >= 0)
        dragOffset = event->position() - handlePoint(dragIndex);
    update();
}

void ChartView::mouseMoveEvent(QMouseEvent* event)
{
    if (dragIndex < 0)
        return;
    // Guards the divisions below, as a widget with no width or height gives an empty rectangle.
    const QRectF rect = pictureRect();
    if (rect.width() <= 0 || rect.height() <= 0)
        return;
    const QPointF p = event->position() - dragOffset;
    ChartPoint& c = corners[static_cast<std::size_t>(dragIndex)];
    // Clamping keeps a handle on the picture even when the pointer is dragged past its edge.
    c[0] = std::clamp((p.x() - rect.x()) / rect.width(), 0.0, 1.0);
    c[1] = std::clamp((p.y() - rect.y()) / rect.height(), 0.0, 1.0);
    // Called after the corner is written, so the callback already reads the new position.
    if (onMoved)
        onMoved();
    update();
}

void ChartView::mouseReleaseEvent(QMouseEvent*)
{
    if (dragIndex < 0)
        return;
    // Cleared before the callback, which therefore sees the drag as finished.
    dragIndex = -1;
    update();
    if (onReleased)
        onReleased();
}

void ChartView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(QStringLiteral("#141618")));
    const QRectF frame = pictureRect();
    if (!image.isNull()) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(frame, image);
    }
    painter.setRenderHint(QPainter::Antialiasing);
    const auto toWidget = [&frame](const ChartPoint& p) {
        return QPointF(frame.x() + frame.width() * p[0], frame.y() + frame.height() * p[1]);
    };
    if (chart) {
        for (int i = 0; i < kChartPatches; ++i) {
            QPolygonF outline;
            for (const ChartPoint& p : patchSampleQuad(*chart, corners, orientation, i))
                outline << toWidget(p);
            // The centre dot below sets a fill, so the brush has to be cleared again for each
            // patch.
            painter.setBrush(Qt::NoBrush);
            // A wide dark line under the thin coloured one keeps the outline readable on bright
            // and dark patches alike.
            painter.setPen(QPen(QColor(0, 0, 0, 160), 3));
            painter.drawPolygon(outline);
            painter.setPen(QPen(outlineColour(*this, i), 1.4));
            painter.drawPolygon(outline);
            // Points 0 and 2 are opposite corners of the quad. The dot's radius is a seventh of
            // that diagonal, so 35 px gives 5, held within 2.5..6.
            const QPointF diagonal = outline[2] - outline[0];
            const double radius = std::clamp(std::hypot(diagonal.x(), diagonal.y()) / 7, 2.5, 6.0);
            painter.setPen(QPen(QColor(0, 0, 0, 200), 1));
            painter.setBrush(colourOf(chartPatchColour(*chart, i)));
            painter.drawEllipse(toWidget(patchCentre(*chart, corners, orientation, i)), radius, radius);
        }
        QPolygonF handles;
        for (int k = 0; k < 4; ++k)
            handles << handlePoint(k);
        painter.setBrush(Qt::NoBrush);
        QPen dashed(QColor(255, 216, 0, 150), 1);
        dashed.setStyle(Qt::DashLine);
        painter.setPen(dashed);
        painter.drawPolygon(handles);

        QFont font = painter.font();
        font.setWeight(QFont::Bold);
        // Qt reports -1 for a font sized in pixels, which must not be scaled as a point size.
        if (font.pointSizeF() > 0)
            font.setPointSizeF(font.pointSizeF() * 0.9);
        painter.setFont(font);
        const QFontMetricsF metrics(font);
        const QPointF centre = frame.center();
        for (int k = 0; k < 4; ++k) {
            const QPointF p = handlePoint(k);
            const QColor ring = k == dragIndex ? QColor(QStringLiteral("#FFD800")) : QColor(Qt::white);
            for (const QPen& pen : {QPen(Qt::black, 3), QPen(ring, 2)}) {
                painter.setPen(pen);
                painter.drawEllipse(p, 9, 9);
                painter.drawLine(p - QPointF(4, 0), p + QPointF(4, 0));
                painter.drawLine(p - QPointF(0, 4), p + QPointF(0, 4));
            }
            // The number follows the window's handle order, while the name is that of the chart
            // corner lying there, so turning the chart changes only the name.
            const QString label = QStringLiteral("%1  %2").arg(k + 1).arg(QString::fromStdString(
                chart->cornerNames[static_cast<std::size_t>(cornerUnderHandle(orientation, k))]));
            // Labels point towards the middle horizontally: to the right of handles in the left
            // half, and shifted left by their own width in the right half.
            QPointF at(p.x() + 13, p.y() < centre.y() ? p.y() - 10 : p.y() + 20);
            if (p.x() > centre.x())
                at.setX(p.x() - 13 - metrics.horizontalAdvance(label));
            painter.setPen(Qt::black);
            painter.drawText(at + QPointF(1, 1), label);
            painter.setPen(QColor(QStringLiteral("#FFD800")));
            painter.drawText(at, label);
        }
    }
    // Outside the chart block and last, so the message shows even without a chart and lies over
    // the handles.
    if (!overlayText.isEmpty()) {
        const QRectF box(frame.center().x() - 170, frame.center().y() - 18, 340, 36);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 0, 0, 190));
        painter.drawRoundedRect(box, 4, 4);
        painter.setPen(Qt::white);
        painter.drawText(box, Qt::AlignCenter, overlayText);
    }
}

PatchGrid::PatchGrid(QWidget* parent) : QWidget(parent) { setMinimumSize(380, 260); }

void PatchGrid::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(QStringLiteral("#1B1E22")));
    if (!chart)
        return;
    QFont font = painter.font();
    if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() * 0.82);
    painter.setFont(font);
    // At least one column, because the cell position divides by it.
    const int columns = std::max(chart->columns, 1);
    for (int j = 0; j < kChartPatches; ++j) {
        const auto i = static_cast<std::size_t>(j);
        // Cells repeat every 64 x 62 pixels. With 6 columns, patch 7 is in column 1 of row 1, at
        // (67, 65).
        const int x = (j % columns) * 64 + 3;
        const int y = (j / columns) * 62 + 3;
        // Without a usable match the top strip falls back to the chart's own reference colour, and
        // the corrected swatch and the text are skipped.
        const bool applies = result.ok && i < result.targets.size();
        painter.fillRect(QRect(x, y, 60, 22), colourOf(applies ? result.targets[i] : chartPatchColour(*chart, j)));
        if (i < measured.size())
            painter.fillRect(QRect(x, y + 22, 30, 18), colourOf(measured[i]));
        if (applies && i < result.corrected.size())
            painter.fillRect(QRect(x + 30, y + 22, 30, 18), colourOf(result.corrected[i]));
        painter.setPen(Qt::black);
        painter.setBrush(Qt::NoBrush);
        // A one-pixel pen draws one pixel beyond the given size, so 59 x 39 frames the 60 x 40
        // swatches exactly.
        painter.drawRect(QRect(x, y, 59, 39));
        if (!applies)
            continue;
        const QRect textArea(x, y + 41, 60, 17);
        const bool used = i < result.used.size() && result.used[i];
        if (used && i < result.deltaEBefore.size() && i < result.deltaEAfter.size()) {
            const double after = result.deltaEAfter[i];
            painter.setPen(QColor(after > 5   ? QStringLiteral("#FF6060")
                                  : after > 3 ? QStringLiteral("#FFC040")
                                              : QStringLiteral("#60E080")));
            painter.drawText(textArea, Qt::AlignCenter,
                             QStringLiteral("%1 → %2").arg(result.deltaEBefore[i], 0, 'f', 1).arg(after, 0, 'f', 1));
        } else {
            painter.setPen(QColor(QStringLiteral("#8A9098")));
            painter.drawText(textArea, Qt::AlignCenter, QStringLiteral("left out"));
        }
    }
}

}  // namespace kvn
