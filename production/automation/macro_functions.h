#pragma once
// The Macro functions over a macro list: registrations for the function
// registry and the step behind them (which tests call directly).
#include "model/function_call.h"

#include <string>
#include <vector>

namespace kvn {
struct FunctionRegistration;
}

namespace kvn::automation {

class Macros;

std::vector<FunctionRegistration> macroFunctions(Macros& list);
// Runs the Macro function `name` (the catalogue's spelling); ApiError on failure.
void runMacroFunction(Macros& list, const std::string& name, const FunctionCall& call);

}  // namespace kvn::automation
