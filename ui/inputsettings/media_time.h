#pragma once
// Times of the media section: the text of a time and the seek bar's
// mapping. Positions and durations come from files, presets and functions,
// so any double (negative, huge, not a number) is taken.
#include <QString>

#include <optional>

namespace kvn {

// "hh:mm:ss.cc" for `ms` milliseconds: 0 unless above 0, hours not wrapped
// (more digits past 99) and capped at a million hours.
QString formatMediaTime(double ms);

inline constexpr int kSeekSteps = 10000;  // the seek bar's range is 0 to this

// The seek bar's place for a position: 0 while the duration is unknown (0
// or less), else position / duration of kSeekSteps, within the range.
int seekBarValue(double position, double duration);
// The position the bar's place `value` asks for; none while the duration
// is unknown or not a number one can seek to.
std::optional<double> seekTarget(int value, double duration);

}  // namespace kvn
