#pragma once
// The 29 Scoreboard functions: one table of name, help, Value reader and
// step; the handler that runs them, the input they address and the Value
// readers (shared with the teleprompter's functions). GUI thread.
//
// A call reads only "Input" and "Value"; the input is resolved first, then
// Value is read, and every check comes before the first change, so a
// refused call (kvn::ApiError) changes nothing.
#include <string>
#include <string_view>
#include <vector>

namespace kvn {
struct FunctionCall;
struct FunctionRegistration;
class Store;
}  // namespace kvn

namespace kvn::presenter {

class Scoreboards;

struct ScoreFunctionInfo {
    std::string name;
    std::string description;
};

// The catalogue entries in table order.
std::vector<ScoreFunctionInfo> scoreboardFunctionInfos();
// The registrations of the group "Scoreboard", each run by scoreboardFunction.
std::vector<FunctionRegistration> scoreboardRegistrations(Scoreboards& boards);

// Runs the named function (exact spelling); false for any other name.
// Throws ApiError with the refusal's text.
bool scoreboardFunction(Scoreboards& boards, const std::string& name, const FunctionCall& call);

// The key of the input the call's "Input" names (a key, else a number or
// title), or of the first input of `type` when it is empty. Throws "Input
// not found", "Input <n> is not a <type> input", "No <type> input".
std::string resolveCallInput(const Store& store, const FunctionCall& call, std::string_view type);

// A whole number read from the start of `text` (white space first, text
// after it ignored), rounded half away from zero; empty: `fallback`. Only
// finite decimals inside the int range; else "Invalid value: <text>".
int intValue(std::string_view text, int fallback);
// "5" and "=5" set, "+2" and "-1" step from `current`, "=-3" sets a
// negative value; the whole trimmed text must be the number; empty:
// `fallback`. Numbers beyond the int range give "Invalid value: <text>".
double relativeValue(std::string_view text, double current, double fallback);

}  // namespace kvn::presenter
