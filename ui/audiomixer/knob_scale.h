#pragma once
// The arithmetic of the editors' rotary knobs, apart from any widget: a
// value's position on the knob's travel (linear or logarithmic) and back,
// and the values a drag, a wheel notch or a program change give.
#include <QString>

namespace kvn {

struct KnobScale {
    double minimum;
    double maximum;
    int decimals;
    bool logarithmic;
};

// The position 0..1 of `value`: linear, or ln(v / min) / ln(max / min).
double knobPosition(const KnobScale& scale, double value);
// The value at position `t`, which is first limited to 0..1.
double knobValueAt(const KnobScale& scale, double t);
// Rounded to the knob's decimals, then limited to the range (NaN: the minimum).
double knobRounded(const KnobScale& scale, double value);
// A drag that began at position `t0`, `pixelsUp` above the press point:
// 160 px of travel, 800 with `fine`.
double knobDragValue(const KnobScale& scale, double t0, int pixelsUp, bool fine);
// `notches` wheel notches (angle delta / 120) from `value`: 2 % of the travel each.
double knobWheelValue(const KnobScale& scale, double value, double notches);
// The value in fixed notation with the knob's decimals, a blank and the unit
// (no blank for an empty unit).
QString knobText(double value, int decimals, const QString& unit);

}  // namespace kvn
