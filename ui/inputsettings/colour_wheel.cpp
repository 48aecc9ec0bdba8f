/*
 * Turns the mouse's place on the disc into three channel values, and three channel values back
 * into a dot on the disc. A press or drag goes through reportAt and wheelValuesAt to onChange;
 * paintEvent goes the other way with wheelPuck. Both directions take half the width less kRing as
 * the disc's radius and must keep agreeing on it, or the puck would not follow the cursor.
 */
#include "ui/inputsettings/colour_wheel.h"

#include <QConicalGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

namespace kvn {

namespace {

// The hue ring's width: the inner disc's radius is half the width less this.
constexpr double kRing = 11;

QConicalGradient hueRing(QPointF centre)
{
    QConicalGradient ring(centre, 0);
    // A stop every 15 degrees. The last one, 360, wraps to hue 0, so the ring starts and ends on
    // the same red and shows no seam.
    for (int i = 0; i <= 24; ++i)
        ring.setColorAt(i / 24.0, QColor::fromHsv(int(i / 24.0 * 360) % 360, 255, 255, 255));
    return ring;
}

QPainterPath disc(QPointF centre, double radius)
{
    QPainterPath path;
    path.addEllipse(centre, radius, radius);
    return path;
}

}  // namespace

ColourWheel::ColourWheel(double range, QWidget* parent) : QWidget(parent), range(range)
{
    setFixedSize(130, 130);
    setCursor(Qt::CrossCursor);
    setToolTip(QStringLiteral("Drag to adjust, double click to reset"));
}

ColourWheel::~ColourWheel() = default;

void ColourWheel::reportAt(QPointF position)
{
    if (!onChange)
        return;
    const double radius = width() / 2.0 - kRing;
    // 1 is the rim: at a width of 130 the radius is 54, so a position of 119 gives (119 - 65) / 54
    // = 1. Nothing is clamped here, so a drag beyond the disc passes on more than 1.
    const double x = (position.x() - width() / 2.0) / radius;
    // Widget y grows downwards; the minus makes up positive, and paintEvent subtracts the puck's y
    // for the same reason.
    const double y = -(position.y() - height() / 2.0) / radius;
    onChange(wheelValuesAt(x, y, range, value));
}

void ColourWheel::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        reportAt(event->position());
}

void ColourWheel::mouseMoveEvent(QMouseEvent* event)
{
    if (event->buttons() & Qt::LeftButton)
        reportAt(event->position());
}

void ColourWheel::mouseDoubleClickEvent(QMouseEvent*)
{
    // {0.3, 0, 0} becomes 0.1 in each channel.
    const double mean = (value[0] + value[1] + value[2]) / 3;
    if (onChange)
        onChange({mean, mean, mean});  // the tint goes, the level stays
}

void ColourWheel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double a = width() / 2.0;
    const QPointF centre(a, a);
    const double inner = a - kRing;
    const QConicalGradient ring = hueRing(centre);
    p.fillPath(disc(centre, a - 3).subtracted(disc(centre, inner)), ring);
    QRadialGradient shade(centre, inner);
    shade.setColorAt(0, QColor(QStringLiteral("#4A4F55")));
    shade.setColorAt(1, QColor(QStringLiteral("#25292E")));
    p.fillPath(disc(centre, inner), shade);
    p.setOpacity(0.22);
    p.fillPath(disc(centre, inner), ring);

    p.setOpacity(isEnabled() ? 1 : 0.5);
    p.setPen(QColor(255, 255, 255, 90));
    p.drawLine(QPointF(a - inner, a), QPointF(a + inner, a));
    p.drawLine(QPointF(a, a - inner), QPointF(a, a + inner));
    const QPointF puck = wheelPuck(value, range);
    p.setPen(Qt::black);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(a + inner * puck.x(), a - inner * puck.y()), 5.5, 5.5);
}

}  // namespace kvn
