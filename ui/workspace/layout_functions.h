#pragma once
// The Multi-Box layout functions' parameter readers, widget-free so that
// the tables test them. Every number they read is finite, and integers
// saturate instead of overflowing.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kvn {
class Engine;
struct FunctionCall;
}

namespace kvn::workspace {

// "Input" as an input key (numbers and titles are not taken here); empty:
// the Preview input. Throws ApiError "Input not found".
std::string targetInput(Engine& engine, const FunctionCall& call);
// "Duration" in milliseconds: `fallback` when absent or empty; a text that
// is not one finite number ("750ms", "inf", "nan", "1e400") throws ApiError
// "Invalid duration: …".
double durationParam(const FunctionCall& call, double fallback);
// Cut at every comma, no trimming; no part for an empty text, none after a
// trailing comma.
std::vector<std::string> splitList(std::string_view text);
// A C-style integer (leading blanks, a sign, digits; 0 for none), saturated
// to the int range.
int leadingInt(std::string_view text);
// "a,b" as zero-based layer numbers; throws "Value must be two layer
// numbers, e.g. 1,2" for fewer than two parts.
std::pair<int, int> parseLayerPair(std::string_view text);
// The milliseconds part of a Value: 500 when absent, else at least 1;
// a part that is not finite throws "Invalid duration: …".
double millisecondsPart(const std::vector<std::string>& parts, std::size_t index);

// Runs one of "LayoutApply", "LayoutNext", "LayoutPrevious", "LayoutSwap",
// "LayoutCreate", "SwapLayerAnimated", "SetLayerAnimated"; false for any
// other name. Failures are thrown as ApiError.
bool handleLayoutFunction(Engine& engine, const std::string& name, const FunctionCall& call);

}  // namespace kvn::workspace
