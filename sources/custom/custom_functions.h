#pragma once
// "CustomSet", "CustomTrigger" and "CustomReload": the module's function
// handler, for shortcuts, triggers, scripts, macros and the APIs.
#include <string>

namespace kvn {
struct FunctionCall;
}

namespace kvn::custom {

// The key of the custom input the call's Input names, or the only one when
// it names none; throws ApiError.
std::string resolveCustomInput(const FunctionCall& call);
// True when the name is one of the three; failures throw ApiError.
bool handleFunction(const std::string& name, const FunctionCall& call);

}  // namespace kvn::custom
