#pragma once
// A function family that is a table of whole names, each with its step.
#include "engine/function_families.h"

#include <map>
#include <string>

namespace kvn {

using FunctionStep = void (*)(FunctionContext& context);
using FunctionTable = std::map<std::string, FunctionStep, std::less<>>;

// Registers a family at `order` that takes exactly the names of `table`
// (catalogue spellings). The table must outlive every call: a
// namespace-scope table of the registering unit, defined before the
// registration.
void registerFunctionTable(int order, const FunctionTable& table);

}  // namespace kvn
