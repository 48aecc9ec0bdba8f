#pragma once
// The small text rules of region reading: what a recognised number becomes,
// which script a word is in, trimming, and whether a read suits its region.
// Pure functions (UTF-8 in and out); any thread.
#include <string>
#include <string_view>

namespace kvn::ocr {

struct OcrRegion;

// Digits of any script, look-alike letters ('O' → '0', 'l' → '1', ...) and
// ':' '.' '-'; empty when more than one other letter was seen, or neither a
// digit nor punctuation.
std::string normaliseNumber(std::string_view text);
// Per run of letters, look-alike letters follow the script most of its
// other letters are in (Latin or Cyrillic).
std::string fixScripts(std::string_view text);
// Without leading and trailing spaces and tabs.
std::string trimBlank(std::string_view text);
// ASCII letters lowered, other characters as they are (names compare so).
std::string lowerAscii(std::string_view text);
bool plausible(const OcrRegion& region, std::string_view text);

}  // namespace kvn::ocr
