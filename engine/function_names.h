#pragma once
// Numbered function names ("Transition3", "SetDynamicInput2") matched by
// hand: the dispatcher asks every family in turn, so a name that none of the
// early families takes should cost a few comparisons, not a regular
// expression per family.
#include <string_view>

namespace kvn {

// n when `name` is exactly `prefix` followed by one digit n in first..last,
// else 0.
constexpr int numberedName(std::string_view name, std::string_view prefix, int first, int last)
{
    if (name.size() != prefix.size() + 1 || !name.starts_with(prefix))
        return 0;
    const int n = name.back() - '0';
    return n >= first && n <= last ? n : 0;
}

}  // namespace kvn
