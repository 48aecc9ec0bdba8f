/*
 * Converts between gain, decibels and fader position, and draws meters from the result. Position
 * is the fourth root of gain, written as a span of 80 dB per factor of ten. paintLevelZones()
 * sends both the level and the zone limits through faderPosForGain() and meterEdge(), so they
 * round alike and neighbouring zones meet without gap or overlap.
 */
#include "ui/kit/level_scale.h"

#include <QCursor>
#include <QPainter>
#include <QToolTip>
#include <QWidget>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace kvn {

namespace {

struct MeterZone {
    double fromDb;
    double toDb;
    QRgb colour;
    QRgb alt;
};

// Bottom to top; the alternative column is the muted look.
constexpr std::array<MeterZone, 5> kMeterZones{{
    {-200, -36, 0xFF008000, 0xFF008080},
    {-36, -18, 0xFF00C000, 0xFF00C0C0},
    {-18, -6, 0xFF00FF00, 0xFF00FFFF},
    {-6, -1, 0xFFFFFF00, 0xFFFAFF74},
    {-1, 6, 0xFFFF0000, 0xFFFF0000},
}};

int meterEdge(int height, double fraction)
{
    // Pixel rows count from the top: fraction 0.5 of a 200 px bar is row 100, and 0 is the bottom
    // edge.
    return height - boundedInt(std::lround(fraction * height));
}

}  // namespace

double faderPosForGain(double gain)
{
    // Written as a negation so that NaN, which fails every comparison, also gives 0.
    if (!(gain > 0))
        return 0;
    // A gain of 0.0625 is about -24.1 dB; divided by 80 that is -0.301, and the position is 0.5.
    return std::min(std::pow(10.0, 20.0 * std::log10(gain) / 80.0), 1.0);
}

QString faderText(double position)
{
    if (!(position > 0))
        return QStringLiteral("0%   -inf dB");
    const double p = std::min(position, 100.0) / 100.0;
    const double percent = std::pow(p, 4) * 100.0;
    const double db = 80.0 * std::log10(p);
    return QStringLiteral("%1%   %2 dB")
        .arg(QString::number(percent, 'f', percent < 10 ? 1 : 0), QString::number(db, 'f', 1));
}

QString balanceText(double balance)
{
    if (std::isnan(balance))
        balance = 0;
    // Rounded to whole percent before the centre test, so -0.004 reads as C, not as L 0.
    const int n = boundedInt(std::round(std::abs(boundedValue(balance, -1, 1)) * 100));
    if (n == 0)
        return QStringLiteral("Balance   C");
    return QStringLiteral("Balance   %1 %2").arg(balance < 0 ? QStringLiteral("L") : QStringLiteral("R")).arg(n);
}

void showFaderTip(QWidget* widget, double position)
{
    QToolTip::showText(QCursor::pos() + QPoint(14, -8), faderText(position), widget);
}

QString levelDbText(double level)
{
    if (!(level > 0.00001))
        return QStringLiteral("-inf");
    return QString::number(20.0 * std::log10(level), 'f', 1);
}

int boundedInt(double value)
{
    if (std::isnan(value))
        return 0;
    constexpr double lo = double(std::numeric_limits<int>::min());
    constexpr double hi = double(std::numeric_limits<int>::max());
    // The limits are tested before the cast, because converting an out-of-range double to int is
    // undefined.
    return value <= lo ? std::numeric_limits<int>::min() : value >= hi ? std::numeric_limits<int>::max() : int(value);
}

std::int64_t boundedInt64(double value)
{
    if (std::isnan(value))
        return 0;
    // 2^63 is exact as a double; anything at or past it saturates.
    constexpr double limit = 9223372036854775808.0;
    if (value >= limit)
        return std::numeric_limits<std::int64_t>::max();
    if (value <= -limit)
        return std::numeric_limits<std::int64_t>::min();
    return std::int64_t(value);
}

double boundedValue(double value, double lo, double hi)
{
    // std::clamp would hand NaN straight back.
    if (std::isnan(value))
        return lo;
    return std::clamp(value, lo, hi);
}

void paintLevelZones(QPainter& painter, int x, int width, int height, double level, bool alt)
{
    const int top = meterEdge(height, faderPosForGain(level));
    for (const MeterZone& zone : kMeterZones) {
        // The lowest zone counts as gain 0 and so reaches the bar's foot; likewise the highest
        // ends at the top edge.
        const int bottom = meterEdge(height, faderPosForGain(zone.fromDb < -150 ? 0.0 : std::pow(10.0, zone.fromDb / 20)));
        const int zoneTop = zone.toDb > 0 ? 0 : meterEdge(height, faderPosForGain(std::pow(10.0, zone.toDb / 20)));
        // At gain 0.0625 and height 200 the level is row 100: the lowest zone fills 129 to 200,
        // the next 100 to 129, and the others lie above the level and are skipped.
        const int from = std::max(zoneTop, top);
        if (bottom > from)
            painter.fillRect(x, from, width, bottom - from, QColor::fromRgb(alt ? zone.alt : zone.colour));
    }
}

}  // namespace kvn
