#include "model/function_call.h"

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

}  // namespace kvn
