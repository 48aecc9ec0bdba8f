/*
 * Draws the picture's box on a miniature of the output frame and turns mouse drags into changes
 * for onChange. It never alters the shown record itself: a move is computed from the state saved
 * at the press, handed out, and becomes visible when showRecord delivers the edited record. The
 * press must therefore come first, as it sets the start record, the start width and the drag flag
 * that the later steps read.
 */
#include "ui/inputsettings/position_box.h"

#include "ui/inputsettings/position_geometry.h"
#include "ui/inputsettings/position_guides.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace kvn {

namespace {
constexpr int kBoxWidth = 224;
}

PositionBox::PositionBox(const OutputSize& out, QWidget* parent) : QWidget(parent), out_(out)
{
    setObjectName(QStringLiteral("positionBox"));
    // A 1920 x 1080 output gives 224 x 126 pixels; an output width of 0 is divided as 1.
    setFixedSize(kBoxWidth, int(std::lround(kBoxWidth * double(out.height) / std::max(out.width, 1))));
    setCursor(Qt::SizeAllCursor);
    setToolTip(QStringLiteral("Drag to move, Shift+drag to resize.\nThe box snaps to the centre and the edges of the "
                              "frame: hold Ctrl (Cmd on a Mac) to place it freely"));
}

PositionBox::~PositionBox()
{
    // The guides are shared by the whole process, so a box destroyed in mid-drag would otherwise
    // leave its lines on the monitors.
    if (dragging_)
        clearPositionGuides();
}

void PositionBox::showRecord(const InputState& input, const Position& position, bool isLayer)
{
    input_ = input;
    current_ = position;
    isLayer_ = isLayer;
    if (dragging_)
        publishGuides();
    update();
}

double PositionBox::fitX() const
{
    // A 4:3 input on a 1920 x 1080 output is fitted to 1440 x 1080, so this gives 0.75 and fitY
    // gives 1.
    return isLayer_ ? 1.0 : fitInputSize(input_, out_).width() / std::max(out_.width, 1);
}

double PositionBox::fitY() const
{
    return isLayer_ ? 1.0 : fitInputSize(input_, out_).height() / std::max(out_.height, 1);
}

void PositionBox::publishGuides()
{
    const BoxGeometry g = boxGeometry(current_, fitX(), fitY());
    PositionGuides& guides = positionGuides();
    guides.inputKey = input_.key;
    // The tolerance is three quarters of a box pixel, about 0.0033 across. That is wider than the
    // shift from rounding the pan to thousandths, so a snapped box still counts as aligned.
    guides.vertical = alignedGuides(g.left, g.vw, 0.75 / width());
    guides.horizontal = alignedGuides(g.top, g.vh, 0.75 / height());
}

void PositionBox::mousePressEvent(QMouseEvent* event)
{
    press_ = event->position();
    start_ = current_;
    startWidth_ = std::max(boxGeometry(current_, fitX(), fitY()).sx, 0.01);
    dragging_ = true;
    publishGuides();
    update();
}

void PositionBox::mouseMoveEvent(QMouseEvent* event)
{
    if (!(event->buttons() & Qt::LeftButton) || !dragging_)
        return;
    BoxDrag drag;
    drag.dx = event->position().x() - press_.x();
    drag.dy = event->position().y() - press_.y();
    drag.bw = width();
    drag.bh = height();
    drag.resize = event->modifiers() & Qt::ShiftModifier;
    drag.free = event->modifiers() & Qt::ControlModifier;
    // Each step starts again from the record at the press, so rounding and snapping don't add up
    // over the moves.
    const DragChange change = dragChange(start_, boxGeometry(start_, fitX(), fitY()), startWidth_, drag);
    if (onChange)
        onChange([change](Position& position) { applyDrag(position, change); });
}

void PositionBox::mouseReleaseEvent(QMouseEvent*)
{
    dragging_ = false;
    clearPositionGuides();
    update();
}

void PositionBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const int w = width();
    const int h = height();
    painter.fillRect(rect(), QColor(QStringLiteral("#3A0000")));
    painter.setPen(Qt::black);
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    QPen dotted(QColor(255, 255, 255, 60), 1, Qt::DotLine);
    painter.setPen(dotted);
    painter.drawLine(QPointF(w / 2.0, 0), QPointF(w / 2.0, h));
    painter.drawLine(QPointF(0, h / 2.0), QPointF(w, h / 2.0));

    const BoxGeometry g = boxGeometry(current_, fitX(), fitY());
    painter.save();
    // Shifting to the picture's centre, turning and shifting back makes the rectangle below turn
    // around that centre while its coordinates stay unrotated.
    painter.translate(w * g.cx, h * g.cy);
    painter.rotate(current_.rotate);
    painter.translate(-w * g.cx, -h * g.cy);
    painter.setPen(QColor(QStringLiteral("#FF3B3B")));
    painter.setBrush(QColor(220, 0, 0, 140));
    // At least 2 pixels each way, so a picture zoomed to 0 can still be seen.
    painter.drawRect(QRectF(w * g.left, h * g.top, std::max(w * g.vw, 2.0), std::max(h * g.vh, 2.0)));
    painter.restore();

    if (!dragging_)
        return;
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QColor(QStringLiteral("#FFD400")));
    const PositionGuides& guides = positionGuides();
    for (double x : guides.vertical) {
        // A guide at 1 would fall on column 224 of a 224-pixel box, so it is drawn on 223.
        const int at = std::min(int(std::lround(w * x)), w - 1);
        painter.drawLine(at, 0, at, h);
    }
    for (double y : guides.horizontal) {
        const int at = std::min(int(std::lround(h * y)), h - 1);
        painter.drawLine(0, at, w, at);
    }
    QFont font = painter.font();
    font.setPixelSize(10);
    painter.setFont(font);
    painter.setPen(Qt::white);
    // The distance from the frame's centre to the centre of the cropped part, in output pixels:
    // left 0.3 and width 0.5 on 1920 pixels give 96. Down counts as positive.
    const long dx = std::lround(out_.width * (g.left + g.vw / 2 - 0.5));
    const long dy = std::lround(out_.height * (g.top + g.vh / 2 - 0.5));
    painter.drawText(rect().adjusted(4, 0, -4, -2), Qt::AlignLeft | Qt::AlignBottom,
                     QStringLiteral("\u0394x: %1 px  \u0394y: %2 px").arg(dx).arg(dy));
}

}  // namespace kvn
