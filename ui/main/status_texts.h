#pragma once
// The short texts of the status line and the bars' indicators.
#include <QString>

#include <string>
#include <vector>

namespace kvn {

// "01:02:05" since `startMs` (ms since 1970) on the wall clock `nowMs`;
// hours run past 24. A start of 0 or less, not a number, or later than now
// gives "00:00:00".
QString elapsedText(double startMs, double nowMs);
// The same against the wall clock now.
QString elapsedText(double startMs);

// "1080i50", "720p29.97": the height part of `outputSize` ("1080" without an
// "x"), the scan letter and the field rate of the frame-rate name.
QString videoFormatLabel(const std::string& outputSize, const std::string& frameRate);

// "1, 3": the 1-based numbers of the set bits.
QString listSetBits(const std::vector<bool>& bits);

}  // namespace kvn
