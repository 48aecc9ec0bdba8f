#pragma once
// "WxH" texts ("1280x720") as settings, records and function values write
// picture sizes: the one reader of them, checked where sscanf's "%dx%d"
// overflowed. Pure; any thread.
#include <optional>
#include <string_view>

namespace kvn {

struct SizeText {
    int width = 0;
    int height = 0;
};

// White space, an optional sign and decimal digits, "x" right after them,
// then the same again; what follows is not read ("%dx%d"). None when the
// text does not begin so or a number lies outside int's range. The caller
// bounds the numbers.
std::optional<SizeText> readSizeText(std::string_view text);

}  // namespace kvn
