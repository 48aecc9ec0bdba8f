#pragma once
// How loudness values are written, coloured and scaled on every loudness
// display: the meter window, its two views and the status tile.
#include <QColor>
#include <QString>

namespace kvn {
struct LoudnessConfig;
}

namespace kvn::insight {

// "–" for no value (or below −99), else |x| with `decimals` decimals behind
// a real minus sign "−" unless it rounds to zero: −23.04 → "−23.0".
QString formatLevel(double value, int decimals);

// Grey for no value or −70 and below, else against the configured target T
// and tolerance K: blue below T − K, green inside, red above T + K.
QColor levelColour(double value, const LoudnessConfig& config);

// The loudness range a display draws: EBU +9 (target −18 .. +9, lines every
// 3 LU) or, for the scale "+18", EBU +18 (−36 .. +18, every 6 LU).
struct MeterScale {
    double lo;
    double hi;
    double step;
};
MeterScale meterScale(const LoudnessConfig& config);

// The fixed colours of the level texts.
inline const QColor kLevelGrey{0x7C, 0x85, 0x8E};
inline const QColor kLevelBlue{0x3F, 0xA9, 0xF5};
inline const QColor kLevelGreen{0x2F, 0xC2, 0x4F};
inline const QColor kLevelRed{0xFF, 0x47, 0x47};

}  // namespace kvn::insight
