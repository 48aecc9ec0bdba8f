/*
 * Builds, reads and repairs calls kept as a name-to-text map, in which a missing parameter reads
 * the same as an empty one.
 */
#include "model/function_call.h"

#include "model/utf8_text.h"

namespace kvn {

std::string FunctionCall::param(std::string_view name) const
{
    const auto it = params.find(name);
    return it == params.end() ? std::string() : it->second;
}

FunctionCall makeFunctionCall(std::string_view function, std::string_view input, std::string_view value)
{
    FunctionCall call;
    call.params.emplace("Function", function);
    if (!input.empty())
        call.params.emplace("Input", input);
    if (!value.empty())
        call.params.emplace("Value", value);
    return call;
}

// The result refers to one of the two arguments, so both must outlive it. They must be different
// objects, as the repair clears `repaired` before it reads `call`.
const FunctionCall& withValidUtf8(const FunctionCall& call, FunctionCall& repaired)
{
    bool valid = true;
    for (const auto& [name, text] : call.params)
        valid = valid && isValidUtf8(name) && isValidUtf8(text);
    if (valid)
        return call;
    repaired.params.clear();
    // Names that become equal once repaired share one entry, and the later in map order wins.
    for (const auto& [name, text] : call.params)
        repaired.params[validUtf8(name)] = validUtf8(text);
    return repaired;
}

}  // namespace kvn
