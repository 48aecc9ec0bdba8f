#pragma once
// The one scale of every fader, knob and level meter: positions 0 to 100
// whose gain is (position / 100)^4, so 100 is unity and a meter beside a
// fader reads on the fader's scale. Also the texts of their tool tips, the
// colour zones of a meter bar, and the bounded conversions that keep values
// from a show (NaN, huge numbers) from reaching integer pixel arithmetic.
#include <QString>

#include <cstdint>

class QPainter;
class QWidget;

namespace kvn {

// Linear gain to a position fraction 0..1: the fourth root, limited to 1;
// 0 for a gain of 0 or less (and for NaN).
double faderPosForGain(double gain);

// "100%   0.0 dB", "13%   -17.7 dB", "0%   -inf dB" (position 0 or less).
QString faderText(double position);
// "Balance   C", "Balance   L 35", "Balance   R 100".
QString balanceText(double balance);
// The fader text as a tool tip at the mouse, 14 px right and 8 px up.
void showFaderTip(QWidget* widget, double position);
// A linear level in dB with one decimal, "-inf" at 0.00001 or less.
QString levelDbText(double level);

// A double as an integer: NaN gives 0, the rest is truncated toward zero
// and saturates at the type's range.
int boundedInt(double value);
std::int64_t boundedInt64(double value);
// A double limited to lo..hi, NaN giving lo.
double boundedValue(double value, double lo, double hi);

// The red cap stays this long after a level reached kClipLevel (about -1 dBFS).
inline constexpr std::int64_t kClipHoldMs = 2000;
inline constexpr double kClipLevel = 0.891;

// The lit part of one meter bar: for a bar `width` x `height` at x (top 0),
// fills each colour zone from its bottom edge up to the level, in the
// zone's normal colour or, when `alt`, its second colour. Allocates nothing.
void paintLevelZones(QPainter& painter, int x, int width, int height, double level, bool alt);

}  // namespace kvn
