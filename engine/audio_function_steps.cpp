/*
 * Helpers that turn the text values of audio functions into flags, levels and fade requests.
 */
#include "engine/audio_function_steps.h"

#include "engine/function_values.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace kvn {

void applyFlagChange(bool& flag, FlagChange change)
{
    flag = change == FlagChange::Toggle ? !flag : change == FlagChange::SetTrue;
}

std::optional<double> levelOr(std::string_view text, double fallback)
{
    double value = 0;
    switch (readNumberText(text, value)) {
    case NumberText::Finite: return value;
    case NumberText::NotFinite: return std::nullopt;
    case NumberText::None: break;
    }
    return fallback;
}

// Text without a number takes the fallback 0 and counts as false; only a number that is not finite
// gives true.
bool holdsNonFiniteNumber(std::string_view value) { return !levelOr(value, 0).has_value(); }

FadeRequest fadeRequestOf(std::string_view value)
{
    // "50,2000" gives 50 and 2000; "50" alone gives 50 and 1000.
    const std::vector<std::string> fields = splitText(value, ',');
    return {levelOr(fields.empty() ? std::string() : fields[0], 0),
            numberOr(fields.size() > 1 ? fields[1] : std::string(), 1000)};
}

}  // namespace kvn
