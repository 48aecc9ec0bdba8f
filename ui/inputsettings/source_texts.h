#pragma once
// What the Source panel reads out of an input's settings, as texts and
// choices: the summary of a capture device, the line of a network stream,
// the Video Delay's speed and the clip length a file asks for. Settings
// come from presets and functions, so any value (a params that is not an
// object, a port that is not there, a number out of range) is taken.
#include <QString>

namespace kvn {

struct InputState;

// Up to five lines: the device, the key device (DeckLink), the audio
// device, what was chosen when the input was added, the input's error;
// trimmed.
QString captureSummary(const InputState& in);
// "<stream type>   srt://host:port  latency N ms" or the URL, then the
// error on a line of its own.
QString streamDescription(const InputState& in);

// The Video Delay's speed items (percent, factor), in the combo's order.
struct DelaySpeed {
    int percent;
    double factor;
};
inline constexpr DelaySpeed kDelaySpeeds[] = {{100, 1.0}, {75, 0.75}, {50, 0.5}, {33, 0.33}, {25, 0.25}, {10, 0.1}};
// The item nearest to `rate` (the first of equal ones; 0 when none lies
// within 9).
int delaySpeedIndex(double rate);
// A stored number as a whole number from `low` to `high`; `fallback` for
// NaN.
int wholeNumberIn(double value, int low, int high, int fallback);

}  // namespace kvn
