#pragma once
// The 13 Prompter functions (group "Teleprompter"): one table of name,
// help, how the Value is read and the step. A call reads only "Input" and
// "Value"; every check comes before the first change, so a refused call
// (kvn::ApiError) changes nothing. GUI thread.
#include <string>
#include <vector>

namespace kvn {
struct FunctionCall;
struct FunctionRegistration;
}  // namespace kvn

namespace kvn::presenter {

class Prompters;

struct PrompterFunctionInfo {
    std::string name;
    std::string description;
};

// The catalogue entries in table order.
std::vector<PrompterFunctionInfo> prompterCatalog();
// The registrations of the group "Teleprompter", each run by prompterFunction.
std::vector<FunctionRegistration> prompterRegistrations(Prompters& prompters);

// Runs the named function (exact spelling); false for any other name.
bool prompterFunction(Prompters& prompters, const std::string& name, const FunctionCall& call);

// The Teleprompter input a call's "Input" names; when it names no input or
// another kind, the first Teleprompter. Throws "No Teleprompter input", or
// the resolution's refusal when there is no Teleprompter at all.
std::string resolvePrompterCall(const Prompters& prompters, const FunctionCall& call);

}  // namespace kvn::presenter
