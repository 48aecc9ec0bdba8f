/*
 * Turns loudness numbers into the text, colour and drawing range of the displays, from the value
 * and the configuration passed in and without any state.
 */
#include "production/insight/loudness_levels.h"

#include "production/insight/loudness_config.h"

#include <cmath>

namespace kvn::insight {

QString formatLevel(double value, int decimals)
{
    if (!std::isfinite(value) || value < -99)
        return QStringLiteral("\u2013");
    const QString text = QString::number(std::abs(value), 'f', decimals);
    // −0.04 with one decimal is written "0.0", which reads back as zero and so gets no sign.
    if (value < 0 && text.toDouble() != 0)
        return QStringLiteral("\u2212") + text;
    return text;
}

QColor levelColour(double value, const LoudnessConfig& config)
{
    if (!std::isfinite(value) || value <= -70)
        return kLevelGrey;
    if (value > config.target + config.tolerance)
        return kLevelRed;
    if (value < config.target - config.tolerance)
        return kLevelBlue;
    return kLevelGreen;
}

MeterScale meterScale(const LoudnessConfig& config)
{
    if (config.scale == "+18")
        return {config.target - 36, config.target + 18, 6};
    // A target of −23 gives −41 .. −14.
    return {config.target - 18, config.target + 9, 3};
}

}  // namespace kvn::insight
