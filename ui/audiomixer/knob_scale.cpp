/*
 * Converts between a knob's value and its place on the travel. Drags and wheel notches work on the
 * place, so a logarithmic knob changes by ratio, and both end in knobRounded.
 */
#include "ui/audiomixer/knob_scale.h"

#include <algorithm>
#include <cmath>

namespace kvn {

double knobPosition(const KnobScale& s, double value)
{
    double t = 0;
    if (s.logarithmic) {
        // These guards keep the logarithm and division defined; without them t stays 0, the start
        // of the travel.
        if (s.minimum > 0 && s.maximum > s.minimum && value > 0)
            t = std::log(value / s.minimum) / std::log(s.maximum / s.minimum);
    } else if (s.maximum > s.minimum) {
        t = (value - s.minimum) / (s.maximum - s.minimum);
    }
    return std::isfinite(t) ? std::clamp(t, 0.0, 1.0) : 0.0;
}

double knobValueAt(const KnobScale& s, double t)
{
    t = std::isfinite(t) ? std::clamp(t, 0.0, 1.0) : 0.0;
    if (s.logarithmic)
        return s.minimum * std::pow(s.maximum / s.minimum, t);
    return s.minimum + (s.maximum - s.minimum) * t;
}

double knobRounded(const KnobScale& s, double value)
{
    // Infinities go to the nearer end of the range; NaN has no nearer end.
    if (!std::isfinite(value))
        return std::isnan(value) ? s.minimum : std::clamp(value, s.minimum, s.maximum);
    const double unit = std::pow(10.0, -s.decimals);
    return std::clamp(std::round(value / unit) * unit, s.minimum, s.maximum);
}

double knobDragValue(const KnobScale& s, double t0, int pixelsUp, bool fine)
{
    // On a linear 0 to 100 knob from t0 0.5, 16 pixels up give 0.6, so 60; fine gives 0.52, so 52.
    return knobRounded(s, knobValueAt(s, t0 + pixelsUp / (fine ? 800.0 : 160.0)));
}

double knobWheelValue(const KnobScale& s, double value, double notches)
{
    return knobRounded(s, knobValueAt(s, knobPosition(s, value) + notches * 0.02));
}

QString knobText(double value, int decimals, const QString& unit)
{
    const QString number = QString::number(value, 'f', decimals);
    return unit.isEmpty() ? number : number + QLatin1Char(' ') + unit;
}

}  // namespace kvn
