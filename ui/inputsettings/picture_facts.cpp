/*
 * Turns stored or measured picture numbers into short texts or display values for the operator.
 * The functions don't depend on each other, and the fixed data they use is a rate table and a
 * compiled pattern.
 */
#include "ui/inputsettings/picture_facts.h"

#include "model/input_state.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace kvn {

namespace {

constexpr double kCommonRates[] = {23.976, 24, 25, 29.97, 30, 48, 50, 59.94, 60};

}  // namespace

QString sourceAspectText(int width, int height)
{
    // 1440 x 1080 gives 1.333 and reads "Normal"; 720 x 576 gives 1.25, misses both names and
    // reads "1.25:1".
    const double ratio = double(width) / double(height < 2 ? 1 : height);
    if (std::abs(ratio - 16.0 / 9.0) < 0.03)
        return QStringLiteral("Widescreen");
    if (std::abs(ratio - 4.0 / 3.0) < 0.03)
        return QStringLiteral("Normal");
    return QStringLiteral("%1:1").arg(ratio, 0, 'f', 2);
}

QString resolutionText(int width, int height)
{
    return QStringLiteral("%1x%2").arg(width).arg(height);
}

QString frameRateText(double rate, bool interlaced)
{
    static const QRegularExpression trailingZeros(QStringLiteral("\\.?0+$"));
    // Two decimals are written first, so the pattern cuts zeros after the point and leaves whole
    // tens alone: 30.00 becomes 30, 29.50 becomes 29.5.
    QString text = QString::number(std::isfinite(rate) ? rate : 0.0, 'f', 2);
    text.remove(trailingZeros);
    if (text.isEmpty())
        text = QStringLiteral("0");
    return text + (interlaced ? QStringLiteral("i") : QStringLiteral("p"));
}

double shownFrameRate(double rate, double measured, bool interlaced)
{
    if (!(measured > 0) || !std::isfinite(measured))
        return rate;
    if (interlaced)
        measured *= 2;
    if (std::abs(measured - rate) <= rate * 0.03)
        return rate;
    for (const double common : kCommonRates)
        if (std::abs(measured - common) <= common * 0.015)
            return common;
    return measured;
}

int shownFrameDelay(double frames)
{
    if (!(frames > 0))
        return 0;  // also a delay that is not a number
    // The limit is applied before the conversion to int, so a huge or infinite delay can't
    // overflow it; 2.9 gives 2.
    return int(std::min(std::trunc(frames), kMaxInputFrameDelay));
}

}  // namespace kvn
