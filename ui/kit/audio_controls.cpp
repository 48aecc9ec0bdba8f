/*
 * Turns mouse input into control values and paints the controls from those values. In the fader
 * and the balance, a mouse handler maps a pixel to a position, stores it, schedules a repaint and
 * emits valueChanged, while painting applies the reverse mapping, so both formulas must change
 * together. VFader::setValue is the silent way in for the model; Knob and HBalance expose a plain
 * field instead, which their painting limits. The meter takes no mouse input: painting pulls the
 * levels, draws the bars and updates the holds that its tip text reads. Each event() answers tool
 * tips first and leaves other events to QWidget.
 */
#include "ui/kit/audio_controls.h"

#include "ui/kit/level_scale.h"

#include <QCursor>
#include <QDateTime>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <QWheelEvent>

#include <cmath>

namespace kvn {

namespace {

const QColor kControlTrack(QStringLiteral("#404B56"));
const QColor kControlTick(QStringLiteral("#C4C4C4"));

// Answers a tool-tip event with `text` at its place; false for other events.
bool answerControlTip(QEvent* event, QWidget* widget, const QString& text)
{
    if (event->type() != QEvent::ToolTip)
        return false;
    QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), text, widget);
    return true;
}

int controlMouseX(const QMouseEvent* event) { return boundedInt(event->position().x()); }
int controlMouseY(const QMouseEvent* event) { return boundedInt(event->position().y()); }

// A handle: filled with the track colour and outlined white inside.
void paintControlHandle(QPainter& painter, const QRect& rect)
{
    painter.fillRect(rect, kControlTrack);
    painter.setPen(Qt::white);
    painter.setBrush(Qt::NoBrush);
    // A one-pixel pen draws one pixel beyond the rectangle's width and height, so the outline is
    // shrunk by one to stay inside the fill.
    painter.drawRect(rect.adjusted(0, 0, -1, -1));
}

}  // namespace

std::int64_t wallClockMs() { return QDateTime::currentMSecsSinceEpoch(); }

// --- VFader ---

VFader::VFader(QWidget* parent) : QWidget(parent)
{
    setMinimumWidth(24);
    setMouseTracking(false);
}

VFader::~VFader() = default;

void VFader::setValue(double position)
{
    const double limited = boundedValue(position, 0, 100);
    if (std::abs(limited - value_) < 0.001)
        return;
    value_ = limited;
    update();
}

// Gives the handle's top edge, with position 100 at the top of the widget. At a height of 212 the
// track is 200 long, so 75 gives (1 - 0.75) * 200 = 50.
int VFader::handleTop() const
{
    return boundedInt(std::lround((1 - value_ / 100) * trackLength()));
}

// The operator's path: unlike setValue it emits and does not limit, so callers pass a position
// already within 0 to 100.
void VFader::changeTo(double position)
{
    value_ = position;
    update();
    Q_EMIT valueChanged(value_);
}

bool VFader::event(QEvent* event)
{
    return answerControlTip(event, this, faderText(value_)) || QWidget::event(event);
}

void VFader::mousePressEvent(QMouseEvent* event)
{
    const int centre = handleTop() + 6;
    if (std::abs(controlMouseX(event) - width() / 2) > 12 || std::abs(controlMouseY(event) - centre) > 7) {
        event->ignore();  // only the handle can be grabbed
        return;
    }
    dragging_ = true;
    // Keeping the distance from the handle's centre stops the handle from jumping to the pointer
    // on the first move. With the centre at 56, a press at 59 stores 3.
    grabOffset_ = controlMouseY(event) - centre;
    showFaderTip(this, value_);
}

void VFader::mouseMoveEvent(QMouseEvent* event)
{
    if (!dragging_)
        return;
    // Reverses handleTop after taking off the grab offset and the 6-pixel margin. At height 212
    // with offset 3, y = 79 gives 70 / 200 = 0.35, so position 65. The divisor is at least 1
    // because a widget 12 pixels high has no track.
    const double c = std::clamp(double(controlMouseY(event) - grabOffset_ - 6) / std::max(trackLength(), 1), 0.0, 1.0);
    const double position = std::round((1 - c) * 1000) / 10;
    // Positions are rounded to 0.1, so moves within one step emit nothing.
    if (position != value_)
        changeTo(position);
    showFaderTip(this, value_);
}

void VFader::mouseReleaseEvent(QMouseEvent*)
{
    dragging_ = false;
}

void VFader::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (std::abs(controlMouseX(event) - width() / 2) >= 13) {
        event->ignore();
        return;
    }
    changeTo(100);
    showFaderTip(this, value_);
}

void VFader::wheelEvent(QWheelEvent* event)
{
    if (!wheelEnabled || std::abs(boundedInt(event->position().x()) - width() / 2) > 12) {
        // An ignored wheel event goes on to the parent, so a scroll area around the fader can
        // still scroll.
        event->ignore();
        return;
    }
    changeTo(std::clamp(value_ + (event->angleDelta().y() > 0 ? 2 : -2), 0.0, 100.0));
    showFaderTip(this, value_);
}

void VFader::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const int cx = width() / 2;
    const int length = trackLength();
    painter.fillRect(cx - 1, 6, 3, length, kControlTrack);
    for (int i = 0; i <= 10; ++i) {
        // One tick pair per 10 positions, from 100 at the top to 0. The 6 added here matches the
        // one added for the handle's white line below, which keeps the line level with the ticks.
        const int y = boundedInt(std::lround(i * length / 10.0)) + 6;
        painter.fillRect(cx - 9, y, 4, 1, kControlTick);
        painter.fillRect(cx + 6, y, 4, 1, kControlTick);
    }
    const int hy = handleTop();
    paintControlHandle(painter, QRect(cx - 11, hy + 1, 22, 11));
    painter.fillRect(cx - 7, hy + 6, 15, 1, Qt::white);
}

// --- Knob ---

Knob::Knob(QWidget* parent) : QWidget(parent)
{
    setFixedSize(20, 20);
}

Knob::~Knob() = default;

bool Knob::event(QEvent* event)
{
    return answerControlTip(event, this, QStringLiteral("Headphones volume   ") + faderText(value)) ||
           QWidget::event(event);
}

void Knob::mousePressEvent(QMouseEvent* event)
{
    valueAtPress_ = value;
    pressY_ = controlMouseY(event);
}

void Knob::mouseMoveEvent(QMouseEvent* event)
{
    // Moving up raises the value by one per 1.5 pixels: from 50, 30 pixels up give 70. Counting
    // from the press, not from the previous move, keeps the value tied to the pointer after it has
    // run past an end.
    value = std::clamp(valueAtPress_ - (controlMouseY(event) - pressY_) / 1.5, 0.0, 100.0);
    update();
    Q_EMIT valueChanged(value);
    showFaderTip(this, value);
}

void Knob::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF circle(1, 1, width() - 2, height() - 2);
    painter.setBrush(QColor(QStringLiteral("#313A43")));
    painter.setPen(QColor(QStringLiteral("#56626E")));
    painter.drawEllipse(circle);
    // Spreads 0 to 100 over 270 degrees with zero pointing straight up: 0 gives -135, 50 gives 0
    // and 100 gives 135 degrees. Hence sine serves for x and minus cosine for y, which grows
    // downwards.
    const double angle = (boundedValue(value, 0, 100) / 100 * 270 - 135) * M_PI / 180;
    const QPointF centre = circle.center();
    painter.setPen(QPen(Qt::white, 2));
    painter.drawLine(centre, QPointF(centre.x() + circle.width() * std::sin(angle) / 2.4,
                                     centre.y() - circle.height() * std::cos(angle) / 2.4));
}

// --- HBalance ---

HBalance::HBalance(QWidget* parent) : QWidget(parent)
{
    setFixedHeight(12);
}

HBalance::~HBalance() = default;

bool HBalance::event(QEvent* event)
{
    return answerControlTip(event, this, balanceText(value)) || QWidget::event(event);
}

void HBalance::dragTo(int x)
{
    // The handle's centre travels from x = 4 over width - 9 pixels. At width 109, x = 4 gives -1,
    // 54 gives 0 and 104 gives 1; x = 55 gives 0.02, which the detent turns into 0.
    double v = std::clamp(2.0 * (x - 4) / std::max(width() - 9, 1) - 1, -1.0, 1.0);
    v = std::round(v * 100) / 100;
    if (std::abs(v) < 0.04)
        v = 0;  // a detent at the centre
    value = v;
    update();
    Q_EMIT valueChanged(value);
    QToolTip::showText(QCursor::pos() + QPoint(14, -8), balanceText(value), this);
}

void HBalance::mousePressEvent(QMouseEvent* event) { dragTo(controlMouseX(event)); }

void HBalance::mouseMoveEvent(QMouseEvent* event) { dragTo(controlMouseX(event)); }

void HBalance::mouseDoubleClickEvent(QMouseEvent*)
{
    value = 0;
    update();
    Q_EMIT valueChanged(0.0);
    QToolTip::showText(QCursor::pos() + QPoint(14, -8), balanceText(value), this);
}

void HBalance::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const int w = width();
    const int h = height();
    painter.fillRect(2, h / 2 - 1, w - 4, 3, kControlTrack);
    painter.fillRect((w - 9) / 2 + 4, h / 2 - 3, 1, 7, kControlTick);
    // The reverse of dragTo: x + 2 is the left edge of a 5-pixel handle, so its centre is at x +
    // 4. At width 109 a value of 0 gives x = 50 and centre 54, right on the centre tick.
    const int x = boundedInt(std::lround((boundedValue(value, -1, 1) + 1) * 0.5 * (w - 9)));
    paintControlHandle(painter, QRect(x + 2, 1, 5, 10));
}

// --- Meter ---

Meter::Meter(LevelSource source, QWidget* parent) : QWidget(parent), levelSource(std::move(source)), clock(&wallClockMs)
{
}

Meter::~Meter() = default;

StereoLevel Meter::currentLevels() const
{
    return levelSource ? levelSource() : StereoLevel{};
}

QString Meter::levelText(const StereoLevel& levels) const
{
    return QStringLiteral("Level   L %1 dB   R %2 dB\nPeak (last 2 s)   L %3 dB   R %4 dB")
        .arg(levelDbText(levels.left), levelDbText(levels.right), levelDbText(holds_[0].peakLevel),
             levelDbText(holds_[1].peakLevel));
}

bool Meter::event(QEvent* event)
{
    // The text is built before the event's type is tested, so levelSource is called for every
    // event that arrives here, not just for tool tips.
    return answerControlTip(event, this, levelText(currentLevels())) || QWidget::event(event);
}

void Meter::paintBars(QPainter& painter)
{
    const int h = height();
    const int x0 = (width() - (gap + 2 * barWidth)) / 2;
    if (surround.isValid())
        painter.fillRect(rect(), surround);
    if (background)
        painter.fillRect(x0, 0, gap + 2 * barWidth, h, Qt::black);
    const StereoLevel levels = currentLevels();
    const bool alt = altColours && altColours();
    const std::int64_t now = clock ? clock() : wallClockMs();
    for (int c = 0; c < 2; ++c) {
        float v = c == 0 ? levels.left : levels.right;
        if (!(v >= 0))
            v = 0;  // NaN counts as silence
        const int x = x0 + c * (barWidth + gap);
        paintLevelZones(painter, x, barWidth, h, v, alt);
        Hold& hold = holds_[std::size_t(c)];
        // An equal level renews the hold. Once the hold has run out, the peak drops to the present
        // level: with a 2000 ms hold, 0.8 held since 1000 gives way to a steady 0.3 at the first
        // paint after 3000.
        if (v >= hold.peakLevel || now - hold.peakTime > kClipHoldMs) {
            hold.peakLevel = v;
            hold.peakTime = now;
        }
        if (v >= kClipLevel) {
            hold.clipLevel = v;
            hold.clipTime = now;
        }
        // Drawn after the zones so that the cap lies on top. The level test keeps a meter that
        // never clipped from showing one when the clock starts near 0, the initial clipTime.
        if (now - hold.clipTime < kClipHoldMs && hold.clipLevel > 0)
            painter.fillRect(x, 0, barWidth, 2, QColor(255, 0, 0));
    }
}

void Meter::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintBars(painter);
    // Refreshes an open tip with each paint. The prefix test recognises the meter's own tip, so it
    // must match the start of levelText.
    if (QToolTip::isVisible() && underMouse() && QToolTip::text().startsWith(QLatin1String("Level")))
        QToolTip::showText(QCursor::pos(), levelText(currentLevels()), this);
}

}  // namespace kvn
