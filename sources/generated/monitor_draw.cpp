// The Audio Monitor's picture: a side panel beside the picture beneath, or
// a full-screen panel, drawn in a design space 1080 units high whose width
// follows the picture; `scale` enlarges every length for small monitors.
#include "sources/generated/monitor.h"

#include <QDateTime>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace kvn::gen {
namespace {

// Red, green and blue tell a value above, inside or below the target band, while kLoud and kQuiet
// fill the alert boxes and the marks under the history.
const QColor kGrey(0x8A, 0x96, 0xA3);
const QColor kRed(0xFF, 0x45, 0x3A);
const QColor kLoud(0xE5, 0x32, 0x2D);
const QColor kBlue(0x3F, 0xA9, 0xF5);
const QColor kGreen(0x2E, 0xCC, 0x71);
const QColor kQuiet(0x1E, 0x7B, 0xE0);
const QColor kText(0xE8, 0xED, 0xF2);
const QColor kTrack(0x1B, 0x21, 0x29);
const QColor kYellow(0xFF, 0xD6, 0x0A);
const QColor kFullScreen(0x0B, 0x0F, 0x14);
const QColor kSilenceBox(0x2A, 0x30, 0x38);

QColor withAlpha(QColor colour, int alpha)
{
    colour.setAlpha(alpha);
    return colour;
}

// The size is a whole number of pixels and at least 6, as Qt refuses zero and negative pixel
// sizes: 6.4 gives 6, 13.6 gives 14.
QFont monitorFont(double px, bool bold)
{
    QFont font;
    font.setFamilies({QStringLiteral("Arial"), QStringLiteral("Liberation Sans")});
    const long size = std::lround(px);
    font.setPixelSize(size < 7 ? 6 : int(size));
    font.setWeight(bold ? QFont::Bold : QFont::Normal);
    return font;
}

// Starts at the smaller of height and maxPx and takes off a tenth per round, 100, 90, 81 and so
// on, until the text is narrow enough and its line is at most 1.25 times the height. It gives up
// once the size is 7 or less, so a very long text can still come out wider than asked.
QFont fitFont(const QString& text, double width, double height, double maxPx, bool bold)
{
    double f = std::min(height, maxPx);
    QFont font = monitorFont(f, bold);
    for (int round = 0; f > 7 && round < 30; ++round) {
        const QFontMetricsF metrics(font);
        if (metrics.horizontalAdvance(text) <= width && metrics.height() <= 1.25 * height)
            break;
        f *= 0.9;
        font = monitorFont(f, bold);
    }
    return font;
}

QString loudnessText(double v)
{
    // Written this way round so that NaN, like −∞ and anything from -99 down, shows as a dash.
    if (!(v > -99))
        return QString(QChar(0x2014));
    return QString::number(v, 'f', 1).replace(QLatin1Char('-'), QChar(0x2212));
}

QString scaleLabel(int v) { return QString::number(v).replace(QLatin1Char('-'), QChar(0x2212)); }

// What one picture reads of the parameters and the monitor.
struct Frame {
    const Monitor& mon;
    QPainter& p;
    const Params& params;
    double e;
    double lower, upper;
    // The scale's ends in dB. drawMonitor fills in lo after construction; it must stay below hi,
    // because y() divides by their difference.
    double lo, hi = 0;
    bool momentaryShown;

    // Maps lo to the bottom edge and hi to the top, and holds values outside at the edges. On a
    // scale of -54 to 0 in a rectangle from 100 to 640, -27 lands at 640 - 540 * 27 / 54 = 370.
    double y(const QRectF& r, double v) const
    {
        return r.bottom() - r.height() * (std::clamp(v, lo, hi) - lo) / (hi - lo);
    }
    // Both limits belong to the band: with -26 to -20, exactly -20 is still green.
    QColor valueColour(double v) const { return v > upper ? kRed : v >= lower ? kGreen : kBlue; }
};

// The first of 6, 12, 18, 24, 30 dB whose lines stand `minGap` apart; 0 for none.
int scaleStep(double height, double lo, double hi, double minGap)
{
    for (const int step : {6, 12, 18, 24, 30}) {
        if (minGap <= height / ((hi - lo) / step))
            return step;
    }
    return 0;
}

void fillSpan(const Frame& f, const QRectF& r, double from, double to, const QColor& colour)
{
    const double top = f.y(r, to), bottom = f.y(r, from);
    if (bottom - top > 0.1)
        f.p.fillRect(QRectF(r.left(), top, r.width(), bottom - top), colour);
}

void drawHeader(const Frame& f, const QRectF& r, const QString& caption, bool sidePanel)
{
    const double truePeak = std::max(f.mon.meter.readings().truePeakL, f.mon.meter.readings().truePeakR);
    const QString values = QStringLiteral("M %1   S %2   TP %3")
                               .arg(loudnessText(f.mon.momentary), loudnessText(f.mon.shortTerm), loudnessText(truePeak));
    QPainter& p = f.p;
    p.setPen(kText);
    if (sidePanel) {
        const QRectF top(r.left(), r.top(), r.width(), r.height() / 2);
        const QRectF bottom(r.left(), r.center().y(), r.width(), r.height() / 2);
        p.setFont(fitFont(caption, r.width(), 0.5 * r.height(), 22 * f.e, true));
        p.drawText(top, Qt::AlignLeft | Qt::AlignVCenter, caption);
        p.setPen(kGrey);
        p.setFont(fitFont(values, r.width(), 0.42 * r.height(), 17 * f.e, false));
        p.drawText(bottom, Qt::AlignLeft | Qt::AlignVCenter, values);
        return;
    }
    p.setFont(fitFont(caption, 0.55 * r.width(), r.height(), 26 * f.e, true));
    p.drawText(r, Qt::AlignLeft | Qt::AlignVCenter, caption);
    p.setPen(kGrey);
    p.setFont(fitFont(values, 0.43 * r.width(), r.height(), 22 * f.e, false));
    p.drawText(r, Qt::AlignRight | Qt::AlignVCenter, values);
}

void drawPeakBar(const Frame& f, const QRectF& bar, double peak, double hold, const QString& label)
{
    const double e = f.e;
    f.p.fillRect(bar, kTrack);
    // The level is stacked from three zones, so a peak of -5 paints green up to -9, yellow from -9
    // to -5 and no red; a peak over 0 stops at the top.
    if (peak > f.lo)
        fillSpan(f, bar, f.lo, std::min(peak, -9.0), kGreen);
    if (peak > -9)
        fillSpan(f, bar, -9, std::min(peak, -3.0), kYellow);
    if (peak > -3)
        fillSpan(f, bar, -3, std::min(peak, 0.0), kRed);
    if (hold > f.lo)
        f.p.fillRect(QRectF(bar.left(), f.y(bar, hold) - 1.5 * e, bar.width(), 3 * e), hold > -1 ? kRed : kText);
    f.p.setPen(kGrey);
    f.p.setFont(monitorFont(14 * e, true));
    f.p.drawText(QRectF(bar.left(), bar.bottom() + 4 * e, bar.width(), 20 * e), Qt::AlignHCenter | Qt::AlignTop, label);
}

void drawMeters(const Frame& f, const QRectF& r)
{
    const double e = f.e;
    if (r.height() < 40 * e || r.width() < 40 * e)
        return;
    QPainter& p = f.p;
    const bool peaks = paramBool(f.params, "peaks", true);
    // The 24 units below the bars hold the L, R and LUFS labels, which are 20 high and start 4
    // under the bars.
    const QRectF ba(r.left(), r.top() + 8 * e, r.width(), r.height() - 8 * e - 24 * e);
    // 53 units is what the two peak bars advance x by further down, 23 + 30; these numbers have to
    // change together.
    const double peakGroup = peaks ? 53 * e : 0;
    // The loudness bar gets what the scale and the peak bars leave, between 16 and 84 units, and
    // x0 then centres the whole group. With a width of 264 at scale 1, 171 is left, the bar takes
    // 84, and the group of 177 starts 43.5 from the left.
    const double w = std::clamp(r.width() - 40 * e - peakGroup, 16 * e, 84 * e);
    const double x0 = r.center().x() - (40 * e + peakGroup + w) / 2;

    if (const int step = scaleStep(ba.height(), f.lo, f.hi, 17 * e)) {
        p.setFont(monitorFont(14 * e, false));
        // Counts down from 0, so lines sit on multiples of the step and the last may stand above
        // lo: a step of 12 on a scale down to -54 ends at -48.
        for (int v = 0; v >= f.lo - 0.000001; v -= step) {
            const double y = f.y(ba, v);
            p.setPen(kGrey);
            p.drawText(QRectF(x0, y - 10 * e, 31 * e, 20 * e), Qt::AlignRight | Qt::AlignVCenter, scaleLabel(v));
            p.drawLine(QPointF(x0 + 34 * e, y), QPointF(x0 + 38 * e, y));
        }
    }
    double x = x0 + 40 * e;
    if (peaks) {
        drawPeakBar(f, QRectF(x, ba.top(), 18 * e, ba.height()), f.mon.peakDisplayLeft, f.mon.holdLeft, QStringLiteral("L"));
        x += 23 * e;
        drawPeakBar(f, QRectF(x, ba.top(), 18 * e, ba.height()), f.mon.peakDisplayRight, f.mon.holdRight,
                    QStringLiteral("R"));
        x += 30 * e;
    }
    const QRectF lb(x, ba.top(), w, ba.height());
    p.fillRect(lb, kTrack);
    p.fillRect(QRectF(lb.left(), f.y(lb, f.upper), lb.width(), f.y(lb, f.lower) - f.y(lb, f.upper)), withAlpha(kGreen, 55));
    const double v = f.mon.barValue;
    // Each colour covers only its own part: -18 against a band of -26 to -20 gives blue up to -26,
    // green up to -20 and red for the last 2 dB.
    if (v > f.lo)
        fillSpan(f, lb, f.lo, std::min(v, f.lower), kBlue);
    if (v > f.lower)
        fillSpan(f, lb, f.lower, std::min(v, f.upper), kGreen);
    if (v > f.upper)
        fillSpan(f, lb, f.upper, std::min(v, 0.0), kRed);
    p.setPen(QPen(kText, 2 * e));
    for (const double edge : {f.lower, f.upper})
        p.drawLine(QPointF(lb.left() - 4 * e, f.y(lb, edge)), QPointF(lb.right() + 4 * e, f.y(lb, edge)));
    p.setPen(kGrey);
    p.setFont(monitorFont(14 * e, true));
    p.drawText(QRectF(lb.left() - 10 * e, ba.bottom() + 4 * e, lb.width() + 20 * e, 20 * e),
               Qt::AlignHCenter | Qt::AlignTop, QStringLiteral("LUFS"));
}

void drawBigValue(const Frame& f, const QRectF& r)
{
    const double value = f.mon.shownValue;
    const QString number = loudnessText(value);
    const QRectF na(r.left(), r.top(), r.width(), 0.72 * r.height());
    f.p.setPen(value > -99 ? f.valueColour(value) : kGrey);
    f.p.setFont(fitFont(number, r.width(), na.height(), 100 * f.e, true));
    f.p.drawText(na, Qt::AlignCenter, number);
    const QString label = f.momentaryShown ? QStringLiteral("MOMENTARY  LUFS") : QStringLiteral("SHORT-TERM  LUFS");
    f.p.setPen(kGrey);
    f.p.setFont(fitFont(label, r.width(), 0.22 * r.height(), 16 * f.e, true));
    f.p.drawText(QRectF(r.left(), na.bottom(), r.width(), r.height() - na.height()), Qt::AlignHCenter | Qt::AlignTop,
                 label);
}

// Each 0.8 s cycle is on for 0.5 s and off for 0.3 s; with blink disabled the alert stays on.
bool blinkOff(const Frame& f) { return paramBool(f.params, "blink", true) && std::fmod(f.mon.now, 0.8) >= 0.5; }

// Serves both the status box and the alert banner. An alert outranks silence, which outranks the
// normal reading, and too loud wins when both alerts are set.
void drawStatus(const Frame& f, const QRectF& r, bool large)
{
    const Monitor& mon = f.mon;
    const double e = f.e;
    const bool alert = mon.loudAlert || mon.quietAlert;
    QString line;
    // The line stays empty while the window has no measured value, which also selects the
    // single-word layout at the end.
    if (mon.windowLoudness > -99)
        line = QStringLiteral("%1 LUFS  (%2 s)")
                   .arg(loudnessText(mon.windowLoudness), QString::number(paramNumber(f.params, "window", 6), 'f', 0));
    QString word;
    QColor box, wordColour = Qt::white;
    if (alert) {
        word = mon.loudAlert ? QStringLiteral("TOO LOUD") : QStringLiteral("TOO QUIET");
        box = mon.loudAlert ? kLoud : kQuiet;
        if (blinkOff(f))
            box.setAlpha(70);
    } else if (mon.silenceTime >= 1.5 && paramBool(f.params, "showSilence", true)) {
        word = QStringLiteral("SILENCE");
        box = kSilenceBox;
        wordColour = kGrey;
        line.clear();
    } else {
        box = QColor(255, 255, 255, 14);
        if (mon.windowLoudness > -99) {
            word = mon.windowLoudness > f.upper   ? QStringLiteral("LOUD")
                   : mon.windowLoudness < f.lower ? QStringLiteral("QUIET")
                                                  : QStringLiteral("OK");
            wordColour = f.valueColour(mon.windowLoudness);
        } else {
            word = QString(QChar(0x2014));
            wordColour = kGrey;
        }
    }
    QPainter& p = f.p;
    p.setPen(Qt::NoPen);
    p.setBrush(box);
    p.drawRoundedRect(r, 10 * e, 10 * e);
    const QRectF ri = r.adjusted(14 * e, 6 * e, -14 * e, -6 * e);
    p.setPen(wordColour);
    if (line.isEmpty()) {
        p.setFont(fitFont(word, ri.width(), 0.8 * ri.height(), (large ? 72 : 44) * e, true));
        p.drawText(ri, Qt::AlignCenter, word);
        return;
    }
    const QRectF top(ri.left(), ri.top(), ri.width(), 0.64 * ri.height());
    const QRectF rest(ri.left(), top.bottom(), ri.width(), ri.height() - top.height());
    p.setFont(fitFont(word, ri.width(), top.height(), (large ? 64 : 40) * e, true));
    p.drawText(top, Qt::AlignCenter, word);
    p.setPen(withAlpha(wordColour, alert ? 230 : 190));
    p.setFont(fitFont(line, ri.width(), rest.height(), (large ? 24 : 18) * e, false));
    p.drawText(rest, Qt::AlignHCenter | Qt::AlignTop, line);
}

QPainterPath historyPath(const Frame& f, const QRectF& pl, int count, int slots, bool momentary)
{
    const auto value = [&](int i) {
        const HistoryEntry& entry = f.mon.entryBack(i);
        return double(momentary ? entry.momentary : entry.shortTerm);
    };
    // Index 0 is the newest block and sits at the right edge. Dividing by slots rather than count
    // keeps the time scale fixed: with 300 slots, 150 stored blocks fill only the right half.
    // entryBack(0) is read here, so count must be at least 1.
    QPainterPath path(QPointF(pl.right(), f.y(pl, value(0))));
    for (int i = 1; i < count; ++i)
        path.lineTo(pl.right() - pl.width() * i / slots, f.y(pl, value(i)));
    return path;
}

void drawHistory(const Frame& f, const QRectF& r)
{
    const double e = f.e;
    QPainter& p = f.p;
    // The upper limit of 300 s is as much as Monitor keeps: 3000 blocks of 100 ms, ten slots to a
    // second.
    const double seconds = std::clamp(paramNumber(f.params, "history", 30), 10.0, 300.0);
    const int slots = int(std::lround(10 * seconds));
    const QRectF pl = r.adjusted(40 * e, 4 * e, -6 * e, -22 * e);
    if (pl.width() < 20 || pl.height() < 20)
        return;
    p.fillRect(pl, QColor(255, 255, 255, 10));
    if (const int step = scaleStep(pl.height(), f.lo, f.hi, 16 * e)) {
        p.setFont(monitorFont(13 * e, false));
        for (int v = 0; v >= f.lo - 0.000001; v -= step) {
            const double y = f.y(pl, v);
            p.setPen(QPen(QColor(255, 255, 255, 22), 1));
            p.drawLine(QPointF(pl.left(), y), QPointF(pl.right(), y));
            p.setPen(kGrey);
            p.drawText(QRectF(r.left(), y - 9 * e, 34 * e, 18 * e), Qt::AlignRight | Qt::AlignVCenter, scaleLabel(v));
        }
    }
    p.fillRect(QRectF(pl.left(), f.y(pl, f.upper), pl.width(), f.y(pl, f.lower) - f.y(pl, f.upper)), withAlpha(kGreen, 42));
    p.setPen(QPen(kRed, 1.5 * e, Qt::DashLine));
    p.drawLine(QPointF(pl.left(), f.y(pl, f.upper)), QPointF(pl.right(), f.y(pl, f.upper)));
    p.setPen(QPen(kBlue, 1.5 * e, Qt::DashLine));
    p.drawLine(QPointF(pl.left(), f.y(pl, f.lower)), QPointF(pl.right(), f.y(pl, f.lower)));

    p.setPen(kGrey);
    p.setFont(monitorFont(13 * e, false));
    const double tick = seconds <= 30 ? 10 : seconds <= 120 ? 30 : 60;
    for (double s = 0; s <= seconds + 0.000001; s += tick) {
        QRectF box(pl.right() - pl.width() * s / seconds - 30 * e, pl.bottom() + 3 * e, 60 * e, 18 * e);
        int align = Qt::AlignHCenter;
        // The labels at both ends would stick out by half their width, so they are pushed inside
        // and aligned to the edge.
        if (box.left() < pl.left()) {
            box.moveLeft(pl.left());
            align = Qt::AlignLeft;
        } else if (box.right() > pl.right()) {
            box.moveRight(pl.right());
            align = Qt::AlignRight;
        }
        const QString text =
            s == 0 ? QStringLiteral("0") : QStringLiteral("%1 s").arg(QString::number(-s, 'g')).replace(QLatin1Char('-'), QChar(0x2212));
        p.drawText(box, align | Qt::AlignTop, text);
    }

    const int count = std::min(slots, f.mon.filled);
    // A line needs two points. Leaving before save() keeps the painter's save and restore calls
    // paired.
    if (count < 2)
        return;
    p.save();
    p.setClipRect(pl);
    const double slotWidth = pl.width() / slots + 0.5;
    for (int i = 0; i < count; ++i) {
        const std::uint8_t flags = f.mon.entryBack(i).flags;
        const double x = pl.right() - pl.width() * i / slots - slotWidth;
        // Bits 1 and 2 are the loudness alerts and get the tall mark, with too loud winning if
        // both are set; silence gets the low pale one.
        if (flags & 3)
            p.fillRect(QRectF(x, pl.bottom() - 7 * e, slotWidth, 7 * e), flags & 1 ? kLoud : kQuiet);
        else if (flags & 4)
            p.fillRect(QRectF(x, pl.bottom() - 3 * e, slotWidth, 3 * e), QColor(255, 255, 255, 45));
    }
    p.setBrush(Qt::NoBrush);
    // Momentary loudness runs behind as a faint line when short-term is the main one; in momentary
    // mode there is just the main line.
    if (!f.momentaryShown) {
        p.setPen(QPen(QColor(255, 255, 255, 70), 1.2 * e));
        p.drawPath(historyPath(f, pl, count, slots, true));
    }
    const QPainterPath shown = historyPath(f, pl, count, slots, f.momentaryShown);
    // Leaves room for the thick pen, which would otherwise lose half its width for values at the
    // ends of the scale.
    const QRectF limit = pl.adjusted(0, -4 * e, 0, 4 * e);
    const struct {
        double from, to;
        QColor colour;
    } zones[] = {{f.lo - 1000, f.lower, kBlue}, {f.lower, f.upper, kGreen}, {f.upper, 1000, kRed}};
    // The same path is drawn three times, each time clipped to one zone, so the line changes
    // colour exactly where it crosses a limit. The outer bounds of 1000 only have to lie beyond
    // the scale, as they are cut to lo and hi below.
    for (const auto& zone : zones) {
        // Only zones that reach an end of the scale get the extra 4 units; between zones it would
        // let one colour run into the next.
        const double top = std::max(f.y(pl, std::min(zone.to, f.hi)) - (zone.to >= f.hi ? 4 * e : 0), limit.top());
        const double bottom = std::min(f.y(pl, std::max(zone.from, f.lo)) + (zone.from <= f.lo ? 4 * e : 0), limit.bottom());
        p.setClipRect(QRectF(limit.left(), top, limit.width(), bottom - top));
        p.setPen(QPen(zone.colour, 3.2 * e, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPath(shown);
    }
    p.restore();
}

// The message box's height and font: the largest of up to 14 sizes that fits `limit`.
std::pair<double, QFont> messageBoxHeight(const QString& text, double width, double limit, double e)
{
    QFont font;
    double height = 0;
    for (double px = 60 * e; px >= 14 * e; px *= 0.9) {
        font = monitorFont(px, true);
        // The text wraps at the box's width less 32 units, the same margin that drawMessageBox
        // uses; the height of 1e6 leaves the number of lines open.
        const QRectF bounds = QFontMetricsF(font).boundingRect(QRectF(0, 0, std::max(width - 32 * e, 1.0), 1e6),
                                                               Qt::TextWordWrap, text);
        // Adds the margins and the line with the time above the text. drawMessageBox starts the
        // text 34 units down and takes 50 off the height, so a change to either place has to be
        // matched in the other.
        height = bounds.height() + 32 * e + 26 * e;
        if (height <= limit)
            return {height, font};
    }
    // Even the smallest size was too tall, so the box stops at the limit.
    return {std::min(limit, height), font};
}

void drawMessageBox(const Frame& f, const QRectF& r, const MonitorMessage& message, const QFont& font)
{
    const double e = f.e;
    const std::int64_t age = QDateTime::currentMSecsSinceEpoch() - message.since;
    QColor colour = paramColour(f.params, "messageColour", kYellow);
    // For the first 4 s the box changes shade every 300 ms: an age of 400 gives 1 and darkens, 700
    // gives 2 and doesn't. A negative age, as after the clock was set back, never flashes.
    if (age >= 0 && age < 4000 && (age / 300) % 2 == 1)
        colour = colour.darker(170);
    QPainter& p = f.p;
    p.setPen(QPen(QColor(0, 0, 0, 160), 3 * e));
    p.setBrush(colour);
    p.drawRoundedRect(r, 12 * e, 12 * e);
    // Picks dark or white text by brightness. The default yellow comes to about 0.80 and gets dark
    // text, its darkened shade to about 0.47 and gets white, so the text flips along with the
    // flashing.
    const double luminance = 0.299 * colour.redF() + 0.587 * colour.greenF() + 0.114 * colour.blueF();
    const QColor text = luminance > 0.55 ? QColor(0x11, 0x11, 0x11) : QColor(Qt::white);
    p.setPen(withAlpha(text, 150));
    p.setFont(monitorFont(17 * e, true));
    const QString time = QDateTime::fromMSecsSinceEpoch(message.since).toLocalTime().toString(QStringLiteral("HH:mm:ss"));
    p.drawText(QRectF(r.left() + 16 * e, r.top() + 8 * e, r.width() - 32 * e, 22 * e), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("MESSAGE  ") + time);
    p.setPen(text);
    p.setFont(font);
    p.drawText(QRectF(r.left() + 16 * e, r.top() + 34 * e, r.width() - 32 * e, r.height() - 50 * e),
               Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, message.text);
}

QRectF bottomOf(const QRectF& r, double height) { return QRectF(r.left(), r.bottom() - height, r.width(), height); }

}  // namespace

MonitorLayout layoutMonitor(QSize size, const Params& params, bool picture, bool alert, const QString& message)
{
    MonitorLayout l;
    // The design height is fixed at 1080 and the width follows the shape: 1280 x 720 gives 1920,
    // 1080 x 1920 gives 607.5. A height of 0 counts as 1 to keep the division valid.
    const double m = size.width() * 1080.0 / std::max(size.height(), 1);
    const double e = std::clamp(paramNumber(params, "scale", 1), 0.5, 3.0);
    const double g = 6 * e, o = 18 * e;
    const std::string layout = paramText(params, "layout", "Auto");
    const bool left = paramText(params, "side", "Right") == "Left";
    const bool graph = paramBool(params, "graph", true);
    l.width = m;
    l.e = e;
    // Auto goes full screen only without a picture beneath; a layout text other than these two
    // gives the side panel.
    l.fullScreen = layout == "Full Screen" || (layout == "Auto" && !picture);
    if (l.fullScreen) {
        l.panel = QRectF(0, 0, m, 1080);
        l.header = QRectF(o, 0.6 * o, m - 2 * o, 44 * e);
        double c = 0;
        if (!message.isEmpty())
            std::tie(c, l.messageFont) = messageBoxHeight(message, m - 2 * o, 410.4, e);
        const double u = std::min(300 * e, 0.42 * m);
        const double top = l.header.bottom() + 0.6 * o;
        // The message takes the foot of the picture and the rest moves up: with o = 18 and a box
        // of 200, the columns end at 844 instead of 1062.
        const double bottom = c > 0 ? 1080 - o - c - o : 1080 - o;
        const QRectF column(left ? o : m - o - u, top, u, bottom - top);
        l.bigValue = bottomOf(column, std::min(0.4 * column.height(), 128 * e));
        l.meters = QRectF(column.left(), column.top(), column.width(), l.bigValue.top() - g - column.top());
        const QRectF main(left ? column.right() + o : o, top, m - u - 3 * o, column.height());
        // Without a graph the status fills the whole area and l.graph comes out with a height of
        // -o; drawMonitor checks the setting before it paints.
        l.status = graph ? QRectF(main.left(), main.top(), main.width(), std::min(0.4 * main.height(), 104 * e)) : main;
        l.graph = QRectF(main.left(), l.status.bottom() + o, main.width(), main.bottom() - l.status.bottom() - o);
        if (c > 0)
            l.message = QRectF(o, 1080 - o - c, m - 2 * o, c);
        return l;
    }
    const double u = std::min(300 * e, 0.5 * m);
    l.panel = QRectF(left ? 0 : m - u, 0, u, 1080);
    const QRectF inner = l.panel.adjusted(o, 0.6 * o, -o, -o);
    l.header = QRectF(inner.left(), inner.top(), inner.width(), std::min(0.12 * inner.height(), 64 * e));
    l.status = QRectF(inner.left(), l.header.bottom() + g, inner.width(), std::min(0.17 * inner.height(), 84 * e));
    l.bigValue = bottomOf(inner, std::min(0.24 * inner.height(), 116 * e));
    l.meters = QRectF(inner.left(), l.status.bottom() + o, inner.width(), l.bigValue.top() - l.status.bottom() - o - g);
    l.picture = QRectF(left ? u : 0, 0, m - u, 1080);
    const QRectF strip = bottomOf(l.picture, std::min(210 * e, 453.6));
    // Stays null without a graph, which drawMonitor tests with isNull().
    if (graph)
        l.graph = strip;
    if (alert)
        l.banner = QRectF(l.picture.left() + o, o, l.picture.width() - 2 * o, 96 * e);
    if (!message.isEmpty()) {
        // The message stands above the graph strip and leaves the banner's room free. At scale 1
        // with both, the strip starts at 870 and the box ends at 852; the 720 units between there
        // and 132 are more than allowed, so the limit is 432.
        const double bottom = (graph ? strip.top() : 1080) - o;
        const double reserved = alert ? 96 * e + 2 * o : o;
        double h = 0;
        std::tie(h, l.messageFont) =
            messageBoxHeight(message, l.picture.width() - 2 * o, std::min(bottom - reserved, 432.0), e);
        l.message = QRectF(l.picture.left() + o, bottom - h, l.picture.width() - 2 * o, h);
    }
    return l;
}

// Later shapes cover earlier ones, so the panels come first, then the message, then the alert
// frame. save() and restore() give the caller's painter back with its old state.
void drawMonitor(const Monitor& mon, QPainter& painter, QSize size, const Params& params, double now, bool picture,
                 const QString& caption, const MonitorMessage& message)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    const double scale = size.height() / 1080.0;
    // From here on everything is in design units, fonts included; on a picture 540 high they are
    // halved.
    painter.scale(scale, scale);
    const bool alert = mon.loudAlert || mon.quietAlert;
    const MonitorLayout l = layoutMonitor(size, params, picture, alert, message.text);
    const double e = l.e;
    const double low = paramNumber(params, "low", -26), high = paramNumber(params, "high", -20);
    // Swapped limits are put in order here, so the drawing functions can rely on lower being at
    // most upper.
    Frame f{mon, painter, params, e, std::min(low, high), std::max(low, high), 0, 0, showsMomentary(params)};
    // The scale reaches 24 dB or more under the band, rounded down to a multiple of 6, but not
    // below -90: a lower limit of -26 gives -50 and then -54.
    f.lo = std::max(std::floor((f.lower - 24) / 6) * 6, -90.0);
    const int alpha = int(std::lround(std::clamp(paramNumber(params, "opacity", 0.75), 0.0, 1.0) * 255));
    const QColor panel(0, 0, 0, alpha);

    if (l.fullScreen) {
        // With a picture beneath, the opacity setting decides how far it shows through; without
        // one the background is solid.
        painter.fillRect(l.panel, picture ? panel : kFullScreen);
        drawHeader(f, l.header, caption, false);
        drawMeters(f, l.meters);
        drawBigValue(f, l.bigValue);
        drawStatus(f, l.status, true);
        if (paramBool(params, "graph", true) && l.graph.height() > 60 * e)
            drawHistory(f, l.graph);
    } else {
        painter.fillRect(l.panel, panel);
        drawHeader(f, l.header, caption, true);
        drawStatus(f, l.status, false);
        drawMeters(f, l.meters);
        drawBigValue(f, l.bigValue);
        if (!l.graph.isNull()) {
            painter.fillRect(l.graph, panel);
            const double o = 18 * e;
            drawHistory(f, l.graph.adjusted(0.5 * o, 0.4 * o, -0.5 * o, -0.3 * o));
        }
        if (alert)
            drawStatus(f, l.banner, true);
    }
    if (!message.text.isEmpty())
        drawMessageBox(f, l.message, message, l.messageFont);
    // The frame follows the now argument and the boxes follow mon.now, so they blink together only
    // while both hold the same time.
    if (alert && (!paramBool(params, "blink", true) || std::fmod(now, 0.8) < 0.5)) {
        painter.setPen(QPen(mon.loudAlert ? kLoud : kQuiet, 12 * e, Qt::SolidLine));
        painter.setBrush(Qt::NoBrush);
        // Inset by half the pen's 12 units, so the stroke ends exactly at the picture's edge.
        painter.drawRect(QRectF(6 * e, 6 * e, l.width - 12 * e, 1080 - 12 * e));
    }
    painter.restore();
}

}  // namespace kvn::gen
