#pragma once
// The read-only picture facts of the General tab, as texts: what the
// operator reads off a stored or measured picture size and frame rate.
#include <QString>

namespace kvn {

// "Widescreen" within 0.03 of 16:9, else "Normal" within 0.03 of 4:3, else
// "<ratio to two decimals>:1"; a height below 2 counts as 1.
QString sourceAspectText(int width, int height);
// "<width>x<height>".
QString resolutionText(int width, int height);
// The rate to two decimals without trailing zeros, then "i" or "p".
QString frameRateText(double rate, bool interlaced);
// The rate a live input shows: `rate` (the stored one, or the production's
// when none is stored) unless the source's `measured` pictures a second
// (fields for an interlaced signal, so doubled) differ from it by more than
// 3 %; then the first common rate within 1.5 % of the measurement, else the
// measurement. A measurement of 0 or less, or none, keeps `rate`.
double shownFrameRate(double rate, double measured, bool interlaced);
// The Advanced tab's delay for a stored frameDelay (frames, from a preset or
// a function): whole frames from 0 to kMaxInputFrameDelay.
int shownFrameDelay(double frames);

}  // namespace kvn
