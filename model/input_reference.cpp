/*
 * Resolves a typed reference to a position in the input list by trying number, key, whole title
 * and title prefix in that order. The first rule that matches ends the search, and within a rule
 * the earliest input wins.
 */
#include "model/input_reference.h"

#include "model/input_state.h"
#include "model/text.h"

#include <algorithm>
#include <charconv>

namespace kvn {

namespace {

// Six digits reach 999999 at most, which fits an int, so the conversion below cannot overflow and
// its result goes unchecked.
constexpr std::size_t kMaxNumberDigits = 6;

// True for empty text as well, so both callers rule that out first.
bool allDigits(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

int findInputReference(const std::vector<InputState>& inputs, std::string_view reference)
{
    const std::string_view text = trimmed(reference);
    if (text.empty())
        return -1;
    const auto firstWhere = [&](auto&& matches) {
        const auto it = std::find_if(inputs.begin(), inputs.end(), matches);
        return it == inputs.end() ? -1 : int(it - inputs.begin());
    };
    if (allDigits(text)) {
        if (text.size() > kMaxNumberDigits)
            return -1;
        int number = 0;
        std::from_chars(text.data(), text.data() + text.size(), number);
        return firstWhere([&](const InputState& input) { return input.number == number; });
    }
    if (const int byKey = firstWhere([&](const InputState& input) { return input.key == text; }); byKey >= 0)
        return byKey;
    // A whole title beats an earlier prefix match: "cam" finds "Cam" even when "Camera 1" stands
    // before it.
    const std::string wanted = lower(text);
    if (const int exact = firstWhere([&](const InputState& input) { return lower(input.title) == wanted; });
        exact >= 0)
        return exact;
    return firstWhere([&](const InputState& input) { return lower(input.title).starts_with(wanted); });
}

bool keyDecidesReference(std::string_view reference)
{
    return !reference.empty() && trimmed(reference).size() == reference.size() && !allDigits(reference);
}

}  // namespace kvn
