/*
 * Shows the output frame as a small fixed-size widget and turns mouse drags on it into pan or zoom
 * values. A press stores the pointer and the current position; each left-button move computes a
 * new position from those two, not from the previous move, so rounding does not add up. Painting
 * uses the same scale, which keeps the box under the pointer.
 */
#include "ui/tools/pip_box.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace kvn {

namespace {

// Halves away from zero, to three decimals.
double thousandths(double value) { return std::round(value * 1000.0) / 1000.0; }

constexpr double kMinBoxWidth = 4;

}  // namespace

PipBox::PipBox(QWidget* parent) : QWidget(parent)
{
    setFixedSize(288, 162);
    setCursor(Qt::SizeAllCursor);
    setToolTip(QStringLiteral("Drag to move, Shift+drag to resize"));
    pressPosition_ = position;
}

PipBox::~PipBox() = default;

Position PipBox::dragged(const Position& pressed, double dx, double dy, double w, double h, bool resize)
{
    Position result = pressed;
    if (resize) {
        // The box is centred, so it grows on both sides.
        const double width = std::max(kMinBoxWidth, w * pressed.zoom * pressed.zoomX + 2 * dx);
        // Avoids a division by zero. With zoom 0.5, zoomX 1, w 288 and dx 36, width is 144 + 72 =
        // 216 and zoom becomes 0.75.
        const double divisor = pressed.zoomX == 0 ? 1 : pressed.zoomX;
        result.zoom = thousandths(width / (w * divisor));
    } else {
        // Pan counts in half frames from the centre: 72 pixels of 288 give 0.5. Widget y grows
        // downwards and panY upwards, hence the minus below.
        result.panX = thousandths(pressed.panX + 2 * dx / w);
        result.panY = thousandths(pressed.panY - 2 * dy / h);
    }
    return result;
}

void PipBox::mousePressEvent(QMouseEvent* event)
{
    pressPoint_ = event->position();
    pressPosition_ = position;
}

void PipBox::mouseMoveEvent(QMouseEvent* event)
{
    if (!(event->buttons() & Qt::LeftButton) || !isEnabled())
        return;
    const QPointF delta = event->position() - pressPoint_;
    position = dragged(pressPosition_, delta.x(), delta.y(), width(), height(),
                       event->modifiers() & Qt::ShiftModifier);
    update();
    if (changed)
        changed(position);
}

void PipBox::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double w = width();
    const double h = height();
    p.fillRect(rect(), QColor(QStringLiteral("#0C0F12")));
    p.setPen(QColor(QStringLiteral("#3E4854")));
    p.setBrush(Qt::NoBrush);
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    p.translate(w / 2 + w * position.panX / 2, h / 2 - h * position.panY / 2);
    p.rotate(position.rotate);
    p.setPen(QColor(QStringLiteral("#FF4D4D")));
    p.setBrush(QColor(139, 0, 0, 217));
    const double bw = w * position.zoom * position.zoomX;
    const double bh = h * position.zoom * position.zoomY;
    p.drawRect(QRectF(-bw / 2, -bh / 2, bw, bh));
}

}  // namespace kvn
