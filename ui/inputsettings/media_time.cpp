/*
 * Converts milliseconds to a clock text and to and from the steps of a seek bar, with its tests
 * worded so that a NaN time fails them and ends in zero or no answer.
 */
#include "ui/inputsettings/media_time.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace kvn {

namespace {

constexpr double kLongestMs = 3.6e12;  // a million hours

}  // namespace

QString formatMediaTime(double ms)
{
    const double x = ms > 0 ? std::min(ms, kLongestMs) : 0.0;  // NaN is not above 0
    const auto seconds = std::int64_t(x / 1000);
    // Cut, not rounded: 3723456 ms gives 3723 seconds and 45 hundredths, shown as 01:02:03.45.
    const auto hundredths = std::int64_t(std::fmod(x, 1000.0)) / 10;
    const std::int64_t hours = seconds / 3600;
    const std::int64_t minutes = seconds / 60 - hours * 60;
    const auto two = [](std::int64_t value) { return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')); };
    return QStringLiteral("%1:%2:%3.%4").arg(two(hours), two(minutes), two(seconds % 60), two(hundredths));
}

int seekBarValue(double position, double duration)
{
    if (!(duration > 0))
        return 0;
    const double place = position / duration * kSeekSteps;
    if (!(place > 0))
        return 0;  // also a position that is not a number, or an endless duration
    // Limited before the conversion, as a position far past the end may not fit an int.
    return int(std::min(place, double(kSeekSteps)));
}

std::optional<double> seekTarget(int value, double duration)
{
    if (!(duration > 0) || !std::isfinite(duration))
        return std::nullopt;
    // Step 2500 of a 60000 ms clip asks for 15000 ms.
    return std::clamp(value, 0, kSeekSteps) * duration / kSeekSteps;
}

}  // namespace kvn
