// The studio clock's picture: layout, dial, panel, tiles and boxes. Every
// text size is found by 10 % steps, never by layout, to keep a frame cheap.
#include "model/production_state.h"
#include "model/store.h"
#include "production/showctl/live_display.h"
#include "production/showctl/rundown.h"
#include "production/showctl/scheduler.h"
#include "production/showctl/studio_clock.h"
#include "production/showctl/time_texts.h"

#include <QFontMetricsF>
#include <QLocale>
#include <QPainter>
#include <QtMath>

#include <algorithm>
#include <cmath>

namespace kvn::showctl {

namespace {

// Draws one frame from the time, options and sources passed in, keeping nothing between frames.
// paintStudioClock splits the view into a dial and a panel, and both derive their measures from
// the rectangle they get, so the picture scales with the view. The panel stacks its rows
// downwards; rundownLook and eventLook first settle texts and colours in a BoxLook, which paintBox
// then hands to paintInfoBox. The painter's pen, brush and font are shared state: drawFittedText
// leaves its own pen and font set, while the dial's dots rely on there being no pen.
QString toQ(const std::string& text) { return QString::fromStdString(text); }

QPointF onCircle(const QPointF& c, double radius, double degrees)
{
    // Sine goes to x and cosine is subtracted from y because y grows downwards: 0° lands above the
    // centre and 90° to its right. A negative radius gives the opposite point, which hand uses for
    // the tail behind the centre.
    const double a = qDegreesToRadians(degrees);
    return {c.x() + radius * std::sin(a), c.y() - radius * std::cos(a)};
}

void dot(QPainter& p, const QPointF& centre, double radius, const QColor& colour)
{
    p.setBrush(colour);
    p.drawEllipse(centre, radius, radius);
}

// A hand through the centre at `degrees` clockwise from 12 o'clock.
void hand(QPainter& p, const QPointF& c, double degrees, double width, double behind, double front,
          const QColor& colour)
{
    QPen pen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::BevelJoin);
    p.setPen(pen);
    p.drawLine(onCircle(c, -behind, degrees), onCircle(c, front, degrees));
    // The dots drawn after a hand would get an outline if its pen stayed set.
    p.setPen(Qt::NoPen);
}

// Hours 0 and 12 both read 12, and 13 reads 1, without a leading zero.
QString twelveHour(const QTime& t) { return QString::number(t.hour() % 12 == 0 ? 12 : t.hour() % 12); }
QString amPm(const QTime& t) { return t.hour() < 12 ? QStringLiteral("AM") : QStringLiteral("PM"); }
QString twoDigits(int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }

void paintLed(QPainter& p, const QPointF& c, double R, const QTime& t, const ClockOptions& options,
              const QColor& colour)
{
    const QString hhmm = options.h24 ? t.toString(QStringLiteral("HH:mm")) : twelveHour(t) + QLatin1Char(':') + twoDigits(t.minute());
    // The rows are stacked around the centre without touching: the time from -0.36 R to 0.10 R,
    // the seconds from 0.12 R to 0.40 R, and AM/PM from 0.42 R to 0.56 R.
    drawFittedText(p, QRectF(c.x() - 0.62 * R, c.y() - 0.36 * R, 1.24 * R, 0.46 * R), hhmm, int(0.44 * R), true,
                   colour, Qt::AlignCenter);
    drawFittedText(p, QRectF(c.x() - 0.4 * R, c.y() + 0.12 * R, 0.8 * R, 0.28 * R), twoDigits(t.second()), int(0.26 * R),
                   true, colour.darker(112), Qt::AlignCenter);
    if (!options.h24)
        drawFittedText(p, QRectF(c.x() - 0.3 * R, c.y() + 0.42 * R, 0.6 * R, 0.14 * R), amPm(t), int(0.11 * R),
                       true, colour.darker(140), Qt::AlignCenter);
}

void paintHands(QPainter& p, const QPointF& c, double R, const QTime& t, const ClockOptions& options,
                const QColor& colour)
{
    const QColor white("#F2F2F2");
    // Doubles keep the fractions in the divisions below, so hands glide between marks instead of
    // jumping: at 3:30:00 the hour hand stands at 30 × 3.5 = 105°.
    const double h = t.hour() % 12, m = t.minute(), s = t.second(), ms = t.msec();
    hand(p, c, 30.0 * (h + m / 60 + s / 3600), 0.06 * R, 0.08 * R, 0.47 * R, white);
    hand(p, c, 6.0 * (m + s / 60 + ms / 60000), 0.04 * R, 0.10 * R, 0.70 * R, white);
    dot(p, c, 0.055 * R, white);
    if (!options.secondHand)
        return;
    // Milliseconds make this hand sweep: 15.5 s is 93°. It comes after the white hub so that it
    // lies on top, and its width never falls below one pixel on a small dial.
    hand(p, c, 6.0 * (s + ms / 1000), std::max(0.014 * R, 1.0), 0.16 * R, 0.76 * R, colour);
    dot(p, c, 0.03 * R, colour);
}

// Texts and colours of the rundown box.
struct BoxLook {
    // eventLook fills this too. An empty count lets the text use the whole width of the box, and
    // while active is false paintInfoBox draws a grey border in place of the one given here.
    QString caption, text, count;
    QColor countColour, border;
    bool active = false;
};

BoxLook rundownLook(const Rundown* r)
{
    // A missing rundown and one without segments look the same. Returning early here also
    // guarantees the first segment that the not-yet-live case below reads.
    const int count = r ? int(r->data().segments.size()) : 0;
    if (count == 0)
        return {QStringLiteral("RUNDOWN"), QStringLiteral("No rundown"), {}, QColor("#5C6670"), QColor("#262C33")};
    // An ended show counts as having no live segment, whatever liveIndex says, so the finished
    // text wins over a segment's.
    const int live = r->ended() ? -1 : r->liveIndex();
    if (live < 0) {
        if (r->ended())
            return {QStringLiteral("RUNDOWN  ·  SHOW FINISHED"),
                    QStringLiteral("Ended %1").arg(r->projectedEnd().toString(QStringLiteral("HH:mm:ss"))),
                    toQ(durationText(r->showElapsed())), QColor("#5C6670"), QColor("#262C33")};
        return {QStringLiteral("RUNDOWN  ·  %1 SEGMENTS").arg(count), toQ(r->data().segments.front().name),
                toQ(durationText(r->plannedTotal())), QColor("#5C6670"), QColor("#262C33")};
    }
    BoxLook look;
    look.caption = QStringLiteral("RUNDOWN %1/%2%3")
                       .arg(live + 1)
                       .arg(count)
                       .arg(r->running() ? QString() : QStringLiteral("  ·  STOPPED"));
    if (const int next = r->nextIndex(); next >= 0)
        look.caption += QStringLiteral("  ·  NEXT ") + toQ(r->data().segments[std::size_t(next)].name).toUpper();
    look.text = toQ(r->data().segments[std::size_t(live)].name);
    // A segment with no planned duration is open: there is nothing to count down to, so the box
    // shows the elapsed time instead of the remaining time.
    const bool open = r->plannedDuration(live) <= 0;
    const double remaining = r->segmentRemaining();
    look.count = toQ(open ? durationText(r->segmentElapsed()) : durationTextCeil(remaining));
    QColor colour(remainingColour(remaining, open));
    // A stopped rundown keeps its warning colour but darker, on count and border alike, to match
    // the STOPPED in the caption.
    if (!r->running())
        colour = colour.darker(140);
    look.countColour = look.border = colour;
    look.active = true;
    return look;
}

BoxLook eventLook(const ClockSources& sources, const QDateTime& now)
{
    const BoxLook none{QStringLiteral("NEXT EVENT"), QStringLiteral("No scheduled events"), {}, QColor("#5C6670"),
                       QColor("#262C33")};
    if (!sources.scheduler || !sources.store)
        return none;
    const SchedNext next = sources.scheduler->nextEvent();
    if (next.index < 0 || !next.when.isValid())
        return none;
    const bool on = sources.scheduler->data().enabled;
    // Negative once the event's time has passed; the count then reads 00:00:00 and the event still
    // counts as soon.
    const qint64 d = now.msecsTo(next.when);
    const QString at = next.when.date() == now.date() ? next.when.toString(QStringLiteral("HH:mm:ss"))
                                                      : QLocale(QLocale::English).toString(next.when, QStringLiteral("ddd HH:mm:ss"));
    BoxLook look;
    look.caption = QStringLiteral("NEXT EVENT  ·  %1%2").arg(at, on ? QString() : QStringLiteral("  ·  SCHEDULER OFF"));
    look.text = toQ(eventLabel(*sources.store, sources.scheduler->data().events[std::size_t(next.index)]));
    // From 24 hours on, whole days are shown, rounded down: 36 hours reads "1 d". Below that,
    // adding 999 ms rounds up to the next second, so 1500 ms left reads 00:00:02 and zero appears
    // only when the event is due.
    look.count = d >= 86400000 ? QStringLiteral("%1 d").arg(d / 86400000) : clockHms(double(d + 999));
    const bool soon = d <= 60000;
    // A scheduler that is off greys the count even for an event within the minute, since being off
    // is tested first.
    look.countColour = QColor(!on ? "#5C6670" : soon ? "#FF9500" : "#D8DADD");
    look.border = QColor(on && soon ? "#FF9500" : "#3E4854");
    look.active = on;
    return look;
}

void paintBox(QPainter& p, const QRectF& rect, const BoxLook& look)
{
    paintInfoBox(p, rect, look.caption, look.text, look.count, look.countColour, look.border, look.active);
}

QString runningFor(bool on, double start, const QDateTime& now)
{
    // Start times are milliseconds since the epoch. An output that is on but has no start time yet
    // reads zero rather than the time since 1970.
    return on && start > 0 ? clockHms(double(now.toMSecsSinceEpoch()) - start) : QStringLiteral("00:00:00");
}

}  // namespace

QString clockHms(double ms)
{
    // NaN fails the first test and infinity the second, so both give 0. The cap of 3.6e15 ms, a
    // billion hours, keeps the cast within range. For example, 3661999 ms is cut to 3661 s and
    // reads 01:01:01; hours past 99 simply take more digits.
    const long long s = ms > 0 && std::isfinite(ms) ? (long long)(std::min(ms, 3.6e15) / 1000) : 0;
    const QLatin1Char zero('0');
    return QStringLiteral("%1:%2:%3").arg(s / 3600, 2, 10, zero).arg(s / 60 % 60, 2, 10, zero).arg(s % 60, 2, 10, zero);
}

void drawFittedText(QPainter& p, const QRectF& rect, const QString& text, int startSize, bool bold,
                    const QColor& colour, int alignment)
{
    int n = std::max(startSize, 6);
    QFont font = displayFont(n, bold);
    // Each step takes off at least one because the division rounds down (44, 39, 35 … 7, 6), so
    // the loop ends. Only the width is measured; callers keep the height in bounds by deriving
    // startSize from the rectangle's height. At 6 the text is drawn even if it is still too wide.
    while (n >= 7 && QFontMetricsF(font).horizontalAdvance(text) > rect.width()) {
        n = std::max(n * 9 / 10, 6);
        font = displayFont(n, bold);
    }
    p.setFont(font);
    p.setPen(colour);
    p.drawText(rect, alignment, text);
}

void paintDial(QPainter& p, const QRectF& square, const QTime& time, const ClockOptions& options)
{
    const double R = square.width() / 2;
    const QPointF c = square.center();
    const QColor colour = clockColour(options.colour);
    const QColor dim = dimColour(colour);
    p.setPen(Qt::NoPen);
    dot(p, c, R, QColor("#050607"));
    QColor halo = colour;
    halo.setAlpha(60);
    for (int i = 0; i < 60; ++i) {
        const QPointF at = onCircle(c, 0.93 * R, i * 6.0);
        // The current second's dot is included: one dot is lit at :00 and all 60 at :59. The halo
        // goes first so that the brighter dot sits on top of it.
        if (i <= time.second()) {
            dot(p, at, 0.057 * R, halo);
            dot(p, at, 0.03 * R, colour);
        } else {
            dot(p, at, 0.03 * R, dim);
        }
    }
    // The hour marks form an inner ring that stays lit at any time, with larger dots at 12, 3, 6
    // and 9.
    for (int i = 0; i < 12; ++i)
        dot(p, onCircle(c, 0.81 * R, i * 30.0), i % 3 == 0 ? 0.052 * R : 0.038 * R, colour);
    if (options.led())
        paintLed(p, c, R, time, options, colour);
    else
        paintHands(p, c, R, time, options, colour);
}

void paintPanel(QPainter& p, const QRectF& rect, const QDateTime& now, const ClockOptions& options,
                const ClockSources& sources)
{
    const double x = rect.x(), w = rect.width(), h = rect.height();
    // Below this size the rows would be too small to read, and a tiny view can even give a
    // negative height or width.
    if (h < 40 || w < 80)
        return;
    const bool led = options.led();
    const QColor colour = clockColour(options.colour);
    // Each row has a share of the height. LED drops the time row, as the dial already shows
    // digits, and gives the date more room.
    const double wT = led ? 0 : 0.27, wD = led ? 0.10 : 0.075;
    const double gap = 0.035 * h;
    // Dividing by the sum of the shares lets the rows fill what the gaps leave. With h = 1000 the
    // gap is 35; LED gets (1000 - 105) / 0.67, about 1336 per unit, so its date row is about 134
    // high. A row added below needs its share in this sum and its gap in the count, or the last
    // box runs out of the panel.
    const double unit = (h - (led ? 3 : 4) * gap) / (wT + wD + 0.18 + 0.22 + 0.17);
    const QTime t = now.time();
    double y = rect.y();
    if (!led) {
        const double rowH = unit * wT;
        if (options.h24) {
            drawFittedText(p, QRectF(x, y, w, rowH), t.toString(QStringLiteral("HH:mm:ss")), int(0.95 * rowH), true,
                           Qt::white, Qt::AlignCenter);
        } else {
            const QString text = twelveHour(t) + t.toString(QStringLiteral(":mm:ss"));
            // The digits leave the right 16 % of the row to AM/PM, which is set smaller and near
            // the top.
            drawFittedText(p, QRectF(x, y, 0.84 * w, rowH), text, int(0.95 * rowH), true, Qt::white, Qt::AlignCenter);
            drawFittedText(p, QRectF(x + 0.84 * w, y + 0.2 * rowH, 0.16 * w, 0.4 * rowH), amPm(t), int(0.3 * rowH),
                           true, QColor("#AEB4BA"), Qt::AlignCenter);
        }
        y += rowH + gap / 2;
    }
    const double dateH = unit * wD;
    drawFittedText(p, QRectF(x, y, w, dateH),
                   QLocale(QLocale::English).toString(now.date(), QStringLiteral("dddd d MMMM yyyy")),
                   int(0.8 * dateH), false, led ? colour : QColor("#AEB4BA"), Qt::AlignCenter);
    y += dateH + gap;

    const double tileH = unit * 0.18, tileW = (w - 2 * gap) / 3;
    bool recording = false, streaming = false;
    double recordingStart = 0, streamingStart = 0;
    // Without a store the three tiles are still drawn, unlit and at zero.
    if (sources.store) {
        const OutputsStatus& status = sources.store->state.outputsStatus;
        recording = status.recording;
        recordingStart = status.recordingStart;
        // One running stream is enough to light the tile, and all streams share a single start
        // time.
        streaming = std::find(status.streaming.begin(), status.streaming.end(), true) != status.streaming.end();
        streamingStart = status.streamingStart;
    }
    // ON AIR lights for recording as well as streaming. Its empty value makes paintTile centre the
    // caption alone.
    paintTile(p, QRectF(x, y, tileW, tileH), QStringLiteral("ON AIR"), {}, QColor("#C8102E"), recording || streaming);
    paintTile(p, QRectF(x + tileW + gap, y, tileW, tileH), QStringLiteral("REC"),
              runningFor(recording, recordingStart, now), QColor("#9B1020"), recording);
    paintTile(p, QRectF(x + 2 * (tileW + gap), y, tileW, tileH), QStringLiteral("STREAM"),
              runningFor(streaming, streamingStart, now), QColor("#9B1020"), streaming);
    y += tileH + gap;

    paintBox(p, QRectF(x, y, w, unit * 0.22), rundownLook(sources.rundown));
    y += unit * 0.22 + gap;
    paintBox(p, QRectF(x, y, w, unit * 0.17), eventLook(sources, now));
}

void paintTile(QPainter& p, const QRectF& rect, const QString& caption, const QString& value, const QColor& accent,
               bool lit)
{
    const double th = rect.height();
    p.setPen(QPen(lit ? accent.lighter(115) : QColor("#262C33"), std::max(1.0, 0.025 * th), Qt::SolidLine,
                  Qt::SquareCap, Qt::BevelJoin));
    p.setBrush(lit ? accent : QColor("#0B0E11"));
    const double radius = std::max(3.0, 0.08 * th);
    p.drawRoundedRect(rect.adjusted(1, 1, -1, -1), radius, radius);
    const QRectF inner = rect.adjusted(0.12 * th, 0.08 * th, -0.12 * th, -0.08 * th);
    const QColor valueColour = lit ? QColor(Qt::white) : QColor("#5C6670");
    // A tile without a value gives its caption the whole inner area; otherwise the caption takes
    // the top 34 % and the value the rest.
    if (value.isEmpty()) {
        drawFittedText(p, inner, caption, int(0.42 * th), true, valueColour, Qt::AlignCenter);
        return;
    }
    const double ih = inner.height();
    drawFittedText(p, QRectF(inner.x(), inner.y(), inner.width(), 0.34 * ih), caption, int(0.26 * ih), true,
                   lit ? QColor(255, 255, 255, 220) : QColor("#4E5862"), Qt::AlignCenter);
    drawFittedText(p, QRectF(inner.x(), inner.y() + 0.34 * ih, inner.width(), 0.66 * ih), value, int(0.5 * ih), true,
                   valueColour, Qt::AlignCenter);
}

void paintInfoBox(QPainter& p, const QRectF& rect, const QString& caption, const QString& text,
                  const QString& count, const QColor& countColour, const QColor& border, bool active)
{
    const double bh = rect.height();
    p.setPen(QPen(active ? border : QColor("#262C33"), std::max(1.0, 0.03 * bh), Qt::SolidLine, Qt::SquareCap,
                  Qt::BevelJoin));
    p.setBrush(QColor("#0B0E11"));
    const double radius = std::max(3.0, 0.08 * bh);
    p.drawRoundedRect(rect.adjusted(1, 1, -1, -1), radius, radius);
    const QRectF inner = rect.adjusted(0.14 * bh, 0.1 * bh, -0.14 * bh, -0.1 * bh);
    const double ih = inner.height();
    // With a count, the caption and text keep the left 60 % and the count gets the right 40 % at
    // full height.
    const double split = count.isEmpty() ? inner.width() : 0.6 * inner.width();
    drawFittedText(p, QRectF(inner.x(), inner.y(), split, 0.36 * ih), caption, int(0.24 * ih), true,
                   QColor(active ? "#AEB4BA" : "#4E5862"), Qt::AlignLeft | Qt::AlignVCenter);
    const QFont font = displayFont(std::max(int(0.4 * ih), 6), true);
    const QRectF textRect(inner.x(), inner.y() + 0.36 * ih, split - 0.2 * ih, 0.64 * ih);
    p.setFont(font);
    p.setPen(active ? QColor(Qt::white) : QColor("#5C6670"));
    // The segment or event name keeps its size and is cut with an ellipsis, unlike the fitted
    // texts around it, so long names don't turn tiny. The lower bound of 0 covers a box so narrow
    // that textRect's width is negative.
    p.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetricsF(font).elidedText(text, Qt::ElideRight, std::max(textRect.width(), 0.0)));
    if (!count.isEmpty())
        drawFittedText(p, QRectF(inner.x() + split, inner.y(), inner.width() - split, ih), count, int(0.78 * ih),
                       true, countColour, Qt::AlignRight | Qt::AlignVCenter);
}

void paintStudioClock(QPainter& p, const QSize& size, const QDateTime& now, const ClockOptions& options,
                      const ClockSources& sources)
{
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const double W = size.width(), H = size.height();
    p.fillRect(QRectF(0, 0, W, H), Qt::black);
    const double m = std::max(8.0, std::min(W, H) / 28);
    QRectF dial, panel;
    // Views at least 1.2 times as wide as high put the panel beside the dial, others below it. At
    // 1920 × 1080, m is about 38.6 and the dial is min(882.9, 1002.9) = 882.9 wide, from x = 57.9
    // to 940.7; the panel starts at 979.3 and ends one margin before the right edge.
    if (W >= 1.2 * H) {
        const double S = std::min(W / 2 - 2 * m, H - 2 * m);
        dial = QRectF((W / 2 - 2 * m - S) / 2 + 1.5 * m, (H - S) / 2, S, S);
        panel = QRectF(W / 2 + m / 2, m, W / 2 - 1.5 * m, H - 2 * m);
    } else {
        // The dial takes at most 52 % of the height so that the panel's rows keep enough room
        // underneath.
        const double S = std::min(0.52 * H, W - 2 * m);
        dial = QRectF((W - S) / 2, m, S, S);
        const double bottom = dial.y() + S;
        panel = QRectF(m, bottom + m, W - 2 * m, H - bottom - 2 * m);
    }
    // In a very small view the margins exceed the space and the dial's size turns negative;
    // paintPanel makes its own size check.
    if (dial.width() > 0)
        paintDial(p, dial, now.time(), options);
    paintPanel(p, panel, now, options, sources);
}

}  // namespace kvn::showctl
