/*
 * Draws the position bar and the status bar from the replay engine's present state and turns mouse
 * positions into seeks. Painting and seeking on the position bar both go through shownRange, so a
 * pixel means the same time in either direction while the range and width stay the same. The
 * status bar paints what statusView computes, which can also be called without a widget. Apart
 * from the zoom, the bars keep no replay state of their own, so a change in the engine shows at
 * the next repaint.
 */
#include "replay/ui/replay_bars.h"

#include "model/replay_source.h"
#include "model/store.h"
#include "replay/replay_engine.h"
#include "replay/replay_events.h"
#include "replay/ui/replay_display.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <set>

namespace kvn::replaybars {

namespace {

// Pixels left free at either end of the track; painting and seeking must use the same value or
// clicks would land beside the drawn times.
constexpr double kMargin = 8;
constexpr double kSlowestSpeed = 0.05;  // a speed of 0 still ends: no division by zero

const ReplaySource* configOf(const ReplayEngine& replay)
{
    return replay.store() ? replayConfig(*replay.store()) : nullptr;
}

// Mode "B" selects channel 1; every other mode, "A" or not, falls back to channel 0.
int controlledChannel(const ReplayEngine& replay) { return replay.mode() == "B" ? 1 : 0; }

QString twoDigits(qint64 n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }

}  // namespace

PositionBar::PositionBar(ReplayEngine& replay, QWidget* parent) : QWidget(parent), replay_(replay)
{
    setFixedHeight(26);
    setCursor(Qt::PointingHandCursor);
}

// Negative values count as 0, which shows the whole recording.
void PositionBar::setZoomSeconds(double seconds)
{
    zoom_ = std::max(seconds, 0.0);
    update();
}

// Writes range only when it returns true, and then start is below end, so callers may divide by
// the difference.
bool PositionBar::shownRange(ShownRange& range) const
{
    const double end = replay_.liveEdge(-1);
    if (end <= 0)
        return false;
    double start = replay_.bufferStart(-1);
    if (zoom_ > 0) {
        // Zoom is in seconds and times are in ms, so zoom * 500 is half the window. With a 10 s
        // zoom and the playhead at 30 s the window starts at 25 s. Close to the beginning, the
        // start of the buffer is kept instead, and the playhead sits left of the middle.
        const double centred = replay_.channelPosition(-1) - zoom_ * 500;
        if (centred > start)
            start = centred;
    }
    // The window is cut at the live edge, not moved back. With a 10 s zoom and the playhead on a
    // live edge of 60 s, the bar shows 55 s to 60 s, half the zoom, across its full width.
    const double shownEnd = zoom_ > 0 && start + zoom_ * 1000 < end ? start + zoom_ * 1000 : end;
    if (start >= shownEnd)
        return false;
    range = {start, shownEnd};
    return true;
}

// The width check keeps the divisor above zero. At 216 px the track is 200 px, so x = 58 gives (58
// - 8) / 200 = 0.25, which is 10 s into a 40 s range. A drag past either end seeks to that end.
void PositionBar::seekTo(double x)
{
    ShownRange range;
    if (!shownRange(range) || width() <= 2 * kMargin)
        return;
    const double fraction = std::clamp((x - kMargin) / (width() - 2 * kMargin), 0.0, 1.0);
    replay_.seek(range.start + fraction * (range.end - range.start));
    update();
}

void PositionBar::mousePressEvent(QMouseEvent* event) { seekTo(event->position().x()); }

void PositionBar::mouseMoveEvent(QMouseEvent* event)
{
    if (event->buttons() & Qt::LeftButton)
        seekTo(event->position().x());
    else
        QWidget::mouseMoveEvent(event);
}

void PositionBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double w = width();
    painter.fillRect(QRectF(kMargin, 8, w - 2 * kMargin, 3), QColor(0x40, 0x4B, 0x56));
    painter.setPen(QColor(0xE6, 0xE7, 0xE7));
    for (int x = int(kMargin); x < w - kMargin; x += 11)
        painter.drawPoint(QPointF(x, 20));
    // The track and its dots are already painted, so an empty recording still shows a bar, without
    // events or playhead.
    ShownRange range;
    if (!shownRange(range))
        return;
    // The inverse of the mapping in seekTo: at 216 px, 10 s into a 40 s range comes back as x =
    // 58.
    auto xOf = [&](double t) { return (t - range.start) * (w - 2 * kMargin) / (range.end - range.start) + kMargin; };
    const std::vector<int> selectedIds = replay_.selectedIds();
    const std::set<int> selected(selectedIds.begin(), selectedIds.end());
    painter.setPen(Qt::NoPen);
    for (const ReplayEvent* event : replay_.listEvents(-1)) {
        // Skips an event whose out point does not lie after its in point, as it has no length to
        // draw.
        if (event->inPoint >= event->outPoint)
            continue;
        const double xo = xOf(event->outPoint);
        const double xi = xOf(event->inPoint);
        if (xo < kMargin || xi > w - kMargin)
            continue;
        const bool isSelected = selected.count(event->id) > 0;
        // An event that is partly outside the range is cut at the margins, and a very short one is
        // still drawn 2 px wide so that it can be seen.
        const double left = std::max(xi, kMargin);
        painter.fillRect(QRectF(left, 5, std::max(std::min(xo, w - kMargin) - left, 2.0), 2),
                         isSelected ? QColor(0xD8, 0x4D, 0x12) : QColor(0x26, 0x57, 0xAA));
        // The freeze marker needs both a fly-through and a freeze time; the negated comparison
        // also rejects NaN.
        if (event->fly.empty() || !(event->flyAt > 0))
            continue;
        const double xt = xOf(event->flyAt);
        if (xt < kMargin || xt > w - kMargin)
            continue;
        QPainterPath freeze;
        freeze.moveTo(xt - 4, 0);
        freeze.lineTo(xt + 4, 0);
        freeze.lineTo(xt, 5);
        freeze.closeSubpath();
        painter.fillPath(freeze, isSelected ? QColor(0xFF, 0xD0, 0x00) : QColor(0xB8, 0x9A, 0x2A));
    }
    // Clamped so that the handle rests at an end of the track when the channel's position lies
    // outside the shown range.
    const double xp = std::clamp(xOf(replay_.channelPosition(-1)), kMargin, w - kMargin);
    painter.setPen(QPen(QColor(0xF4, 0xF5, 0xF5), 2));
    painter.setBrush(QColor(0x1E, 0x23, 0x28));
    painter.drawRoundedRect(QRectF(xp - 5, -1, 11, 21), 2, 2);
}

// Has two forms: a running sequence gives time left and progress, anything else gives the
// channel's clock and speed with no fill. The import status is appended to both.
StatusView statusView(ReplayEngine& replay)
{
    StatusView view;
    const ReplaySource* config = configOf(replay);
    const ReplayChannel& channel = replay.channel(controlledChannel(replay));
    if (channel.current && channel.sequenceActive) {
        const ReplayPlayItem& item = *channel.current;
        // Media time divided by speed gives playing time. With 6000 ms left at speed 0.5 and one
        // queued item of 2000 ms at speed 1, the total is 12000 + 2000 = 14000 ms, shown as
        // 00:14.00.
        double remaining = std::max(item.out - channel.position, 0.0) / std::max(item.speed, kSlowestSpeed);
        for (const ReplayPlayItem& queued : channel.queue)
            remaining += (queued.out - queued.in) / std::max(queued.speed, kSlowestSpeed);
        // The divisor is at least 1 ms, so an item of no length does not divide by zero.
        const double fraction = std::clamp((channel.position - item.in) / std::max(item.out - item.in, 1.0), 0.0, 1.0);
        const double total = double(channel.sequenceTotal);
        const double queued = double(channel.queue.size());
        // Items count equally here, whatever their length. With 4 in total, 1 queued and the
        // current one 40% through, 4 - 1 - 1 = 2 are finished, so progress is (2 + 0.4) / 4 = 0.6.
        view.progress = total > 0 ? std::clamp((total - queued - 1 + fraction) / total, 0.0, 1.0) : 0;
        view.fill = channel.queue.empty() ? StatusView::Fill::LastSegment : StatusView::Fill::MoreSegments;
        const auto left = static_cast<qint64>(remaining);
        // Minutes are not wrapped into hours, so 75 minutes reads 75:00.00. The first arg call
        // fills %1 to %4 together and the second fills %5; the last percent sign is literal.
        view.text = QStringLiteral("%1 - %2:%3.%4   %5%")
                        .arg(replayEventIdText(*replay.store(), item.eventId), twoDigits(left / 60000),
                             twoDigits(left / 1000 % 60), twoDigits(left % 1000 / 10))
                        .arg(std::lround(item.speed * 100));
    } else {
        const bool live = config && config->live;
        const double speed = config ? config->speed : 1;
        // While live, the time shown is the live edge of the channel's camera, not the channel's
        // own position.
        const double shown = live ? replay.liveEdge(channel.camera) : channel.position;
        view.text = QStringLiteral("%1   %2%").arg(replayTimeText(shown, false)).arg(std::lround(speed * 100));
        if (live)
            view.text.prepend(QStringLiteral("LIVE   "));
        else if (channel.camera == kClipsCamera)
            view.text.prepend(QStringLiteral("CLIPS   "));
    }
    const QString import = QString::fromStdString(replay.importStatus());
    if (!import.isEmpty())
        view.text += QStringLiteral("      ") + import;
    return view;
}

QString recordingText(const ReplayEngine& replay, double freeBytes)
{
    const ReplaySource* config = configOf(replay);
    // Counts at least one camera, so the division below holds with no store or no cameras set.
    const double cameras = std::max(replay.store() ? replayCameraCount(*replay.store()) : 0, 1);
    double rate = 96;  // Mbit/s per camera of "HQ"
    if (config && config->quality == "Custom")
        rate = std::max(config->bitrate, 1.0);
    else if (config && config->quality == "SQ")
        rate = 64;
    else if (config && config->quality == "LQ")
        rate = 40;
    // Bytes become bits and are divided by the combined bit rate. With 100 GB (1e11 bytes) free
    // and two cameras at 96 Mbit/s, 8e11 / 1.92e8 gives 4166 whole seconds, shown as 01:09:26.
    const auto seconds = static_cast<qint64>(std::max(freeBytes, 0.0) * 8 / (rate * 1e6 * cameras));
    const double start = replay.bufferStart(-1);
    const QString since = start > 0 ? replayTimeText(start, true) : QStringLiteral("Recording\u2026");
    return QStringLiteral("%1\n%2:%3:%4 remaining")
        .arg(since, twoDigits(seconds / 3600), twoDigits(seconds / 60 % 60), twoDigits(seconds % 60));
}

StatusBar::StatusBar(ReplayEngine& replay, QWidget* parent) : QWidget(parent), replay_(replay) { setFixedHeight(28); }

void StatusBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const StatusView view = statusView(replay_);
    // The painted line, for screen readers.
    if (accessibleName() != view.text)
        setAccessibleName(view.text);
    if (view.fill != StatusView::Fill::None) {
        // Green means more items are queued after this one, red that the last one is playing. The
        // dark shade fills the bar and the bright one covers the part already played.
        const bool more = view.fill == StatusView::Fill::MoreSegments;
        painter.fillRect(rect(), more ? QColor(0x04, 0x74, 0x04) : QColor(0x6E, 0x00, 0x00));
        painter.fillRect(QRect(0, 0, int(width() * view.progress), height()),
                         more ? QColor(0x22, 0xA6, 0x1C) : QColor(0xC0, 0x18, 0x18));
    }
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(17);
    font.setWeight(QFont::Bold);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(rect(), Qt::AlignCenter, view.text);
}

}  // namespace kvn::replaybars
