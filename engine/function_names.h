#pragma once
// Reading the numbered function names ("OverlayInput3In", "Effect2On")
// without regular expressions.
#include <string_view>

namespace kvn {

// For "<prefix><digit><rest>" with the digit from `first` to `last`: the
// digit's value, with `rest` set to what follows it; 0 for any other name.
inline int numberedName(std::string_view name, std::string_view prefix, char first, char last, std::string_view& rest)
{
    if (!name.starts_with(prefix) || name.size() <= prefix.size())
        return 0;
    const char digit = name[prefix.size()];
    if (digit < first || digit > last)
        return 0;
    rest = name.substr(prefix.size() + 1);
    return digit - '0';
}

}  // namespace kvn
