#pragma once
// Small text helpers every layer shares. ASCII only: names, keys and
// parameters are compared without their letter case, never by locale.
#include <optional>
#include <string>
#include <string_view>

namespace kvn {

// ASCII a-z raised; every other byte unchanged.
char upperAscii(char c);

// ASCII A-Z lowered; every other byte copied unchanged.
std::string lower(std::string_view text);

// ASCII a-z raised; every other byte copied unchanged.
std::string upper(std::string_view text);

// The text without leading and trailing spaces and tabs.
std::string_view trimmed(std::string_view text);

// A decimal number as scanf's "%d" reads it from `at` on (white space, an
// optional sign, at least one digit), `at` moved past its digits; none
// without a digit. One past int's range reads as the range's end (as a
// magnitude: -INT_MAX at the bottom), with `overflow` set when given.
std::optional<int> readDecimal(std::string_view text, std::size_t& at, bool* overflow = nullptr);

// Whether the two texts are equal when ASCII A-Z are lowered.
bool equalsIgnoreCase(std::string_view a, std::string_view b);

// Whether `text` ends with `suffix` when ASCII A-Z are lowered.
bool endsWithIgnoreCase(std::string_view text, std::string_view suffix);

// The text as a message shows it: control characters (NUL included, which
// would end the message) and DEL as \xNN; every other byte unchanged.
std::string shownText(std::string_view text);

// Cuts `text` to at most `bytes`, never inside a UTF-8 sequence; whether it
// was longer.
bool cutToBytes(std::string& text, std::size_t bytes);

}  // namespace kvn
