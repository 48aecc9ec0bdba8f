/*
 * Builds the name lists a family registers: numbers and letters make heads, and familyNames
 * crosses them with suffixes into full names.
 */
#include "engine/function_names.h"

namespace kvn {

std::vector<std::string> familyNames(std::string_view prefix, const std::vector<std::string>& heads,
                                     const std::vector<std::string_view>& suffixes)
{
    // An empty heads or suffixes list gives no names; a bare head needs an empty suffix in the
    // list.
    std::vector<std::string> out;
    out.reserve(heads.size() * suffixes.size());
    for (const std::string& head : heads)
        for (const std::string_view suffix : suffixes)
            out.push_back(std::string(prefix).append(head).append(suffix));
    return out;
}

std::vector<std::string> numbers(int first, int last)
{
    std::vector<std::string> out;
    for (int n = first; n <= last; ++n)
        out.push_back(std::to_string(n));
    return out;
}

std::vector<std::string> letters(std::string_view chars)
{
    std::vector<std::string> out;
    for (const char c : chars)
        out.emplace_back(1, c);
    return out;
}

}  // namespace kvn
