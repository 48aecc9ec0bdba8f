#pragma once
// The value steps every function family shares: numbers read leniently from
// the texts callers send, relative value texts, lists.
#include <string>
#include <string_view>
#include <vector>

namespace kvn {

// The number at the start of `text` ("," read as "."; leading blanks
// allowed; trailing characters ignored: "12abc" gives 12), else `fallback`
// when the text is empty, unreadable or not finite ("nan", "inf", "1e400").
double numberOr(std::string_view text, double fallback);
// The same number, or false when there is none.
bool readNumber(std::string_view text, double& out);
// What the start of `text` holds, read as above: no number, a number that
// is not finite, or a finite one (then in `out`).
enum class NumberText { None, NotFinite, Finite };
NumberText readNumberText(std::string_view text, double& out);
// `value` as an int, saturated at the int range (NaN gives 0).
int saturatingInt(double value);

// Applies an absolute ("50") or relative ("+=5", "-=5", "+5", and "-5" where
// `minimum` is not negative) value text to `current`, clamped to
// [minimum, maximum]; an unreadable text leaves `current`.
double applyValueText(double current, std::string_view text, double minimum, double maximum);

// Splits on `delimiter`: empty inner fields kept, a trailing empty field
// dropped, the empty text gives no fields.
std::vector<std::string> splitText(std::string_view text, char delimiter);

}  // namespace kvn
