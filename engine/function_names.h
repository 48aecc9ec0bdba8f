#pragma once
// Reading the numbered function names ("OverlayInput3In", "Effect2On")
// without regular expressions, and writing a family's names for its
// registration.
#include <string>
#include <string_view>
#include <vector>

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

// prefix + head + suffix for each head in order, each with every suffix in
// turn: familyNames("Effect", numbers(1, 2), {"", "On"}) is Effect1,
// Effect1On, Effect2, Effect2On.
std::vector<std::string> familyNames(std::string_view prefix, const std::vector<std::string>& heads,
                                     const std::vector<std::string_view>& suffixes = {""});
// "1" … "last" as heads of familyNames.
std::vector<std::string> numbers(int first, int last);
// Each character of `chars` as a head of familyNames.
std::vector<std::string> letters(std::string_view chars);

}  // namespace kvn
