/*
 * Turns mouse and wheel input into a value on the knob's scale and paints that value as a lit arc,
 * a pointer and a text. The conversions between value and position come from the knob scale
 * functions; the widget holds the current value and where a drag began. User input emits
 * valueChanged, while setValue stays silent, so an editor can show the model's value without
 * hearing it back as an edit.
 */
#include "ui/audiomixer/param_knob.h"

#include <QMouseEvent>
#include <QPainter>
#include <QRadialGradient>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kvn {

// The default becomes the first value and the reset value as given, without limiting, so it must
// lie inside the range.
ParamKnob::ParamKnob(const QString& label, double minimum, double maximum, double defaultValue, const QString& unit,
                     int decimals, bool logarithmic, QWidget* parent)
    : QWidget(parent),
      label_(label),
      unit_(unit),
      scale_{minimum, maximum, decimals, logarithmic},
      reset_(defaultValue),
      value_(defaultValue)
{
    setFixedSize(66, 78);
    setCursor(Qt::SizeVerCursor);
    setToolTip(label + QStringLiteral(" (drag, mouse wheel, double-click resets)"));
}

ParamKnob::~ParamKnob() = default;

void ParamKnob::setValue(double value)
{
    // NaN is caught first, since std::clamp would let it through and it would differ from every
    // stored value.
    const double limited = std::isnan(value) ? scale_.minimum : std::clamp(value, scale_.minimum, scale_.maximum);
    if (limited == value_)
        return;
    value_ = limited;
    update();
}

void ParamKnob::setFormatter(std::function<QString(double)> formatter)
{
    formatter_ = std::move(formatter);
    update();
}

QString ParamKnob::valueText() const
{
    return formatter_ ? formatter_(value_) : knobText(value_, scale_.decimals, unit_);
}

void ParamKnob::changeTo(double value)
{
    if (value == value_)
        return;
    value_ = value;
    update();
    Q_EMIT valueChanged(value_);
}

void ParamKnob::mousePressEvent(QMouseEvent* event)
{
    pressPosition_ = position();
    pressY_ = int(event->position().y());
}

void ParamKnob::mouseMoveEvent(QMouseEvent* event)
{
    if (event->buttons() == Qt::NoButton)
        return;
    const bool fine = event->modifiers() & Qt::ShiftModifier;
    // Measured from the press, not from the previous move, so rounding does not add up over a
    // drag. Screen y grows downwards, so a move from y 50 to 30 gives +20.
    changeTo(knobDragValue(scale_, pressPosition_, pressY_ - int(event->position().y()), fine));
}

void ParamKnob::mouseDoubleClickEvent(QMouseEvent*)
{
    value_ = reset_;
    update();
    Q_EMIT valueChanged(value_);
}

void ParamKnob::wheelEvent(QWheelEvent* event)
{
    // One wheel notch is 120 units, so 120 gives 1.0 step and a fine touchpad's 30 gives 0.25.
    value_ = knobWheelValue(scale_, value_, event->angleDelta().y() / 120.0);
    update();
    Q_EMIT valueChanged(value_);
    event->accept();
}

void ParamKnob::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double t = position();
    const QRectF arc(13, 4, 40, 40);
    QPen track(QColor("#2A3139"), 4);
    track.setCapStyle(Qt::FlatCap);
    painter.setPen(track);
    // Qt counts arcs in sixteenths of a degree, anticlockwise from three o'clock: the track starts
    // at the lower left and runs 270 degrees clockwise.
    painter.drawArc(arc, 225 * 16, -270 * 16);
    QPen lit(QColor("#F0B63A"), 4);
    lit.setCapStyle(Qt::FlatCap);
    painter.setPen(lit);
    painter.drawArc(arc, 225 * 16, int(std::lround(-270 * 16 * t)));

    const QRectF body = arc.adjusted(7, 7, -7, -7);
    QRadialGradient fill(body.center(), body.width() / 2);
    fill.setColorAt(0, QColor("#4A535D"));
    fill.setColorAt(1, QColor("#252B32"));
    painter.setPen(QPen(QColor("#111"), 1));
    painter.setBrush(fill);
    painter.drawEllipse(body);

    // The same sweep in radians: t = 0.5 gives 225 - 135 = 90 degrees, straight up. The sine is
    // negated below because y grows downwards.
    const double angle = (225.0 - 270.0 * t) * std::numbers::pi / 180.0;
    const QPointF centre = body.center();
    const QPointF direction(std::cos(angle), -std::sin(angle));
    QPen pointer(Qt::white, 2);
    pointer.setCapStyle(Qt::RoundCap);
    painter.setPen(pointer);
    painter.drawLine(centre + direction * 4.0, centre + direction * (body.width() / 2.2));

    QFont font = painter.font();
    font.setPixelSize(10);
    painter.setFont(font);
    painter.setPen(QColor("#8A939C"));
    painter.drawText(QRect(0, 46, width(), 14), Qt::AlignCenter, label_);
    painter.setPen(Qt::white);
    painter.drawText(QRect(0, 60, width(), 16), Qt::AlignCenter, valueText());
}

}  // namespace kvn
