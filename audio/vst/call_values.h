#pragma once
// How the plug-in functions read their Value, and the lines they print.
#include <string>
#include <string_view>
#include <vector>

namespace kvn::vst {

// At most `most` pieces split at commas from the left; the last keeps the
// rest, commas included ("2,a,b" with 2 gives "2" and "a,b"). Below 2: the
// whole text.
std::vector<std::string> splitValue(std::string_view text, int most);

// The decimal integer at the start (leading blanks and a sign allowed, the
// rest ignored); `fallback` when there is none or it leaves the int range.
int toInt(std::string_view text, int fallback);

// "[vst] <text>" and a line break on standard output, flushed at once (the
// test harness reads it). Any thread.
void logLine(const std::string& text);

}  // namespace kvn::vst
