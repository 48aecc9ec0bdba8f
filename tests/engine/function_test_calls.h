#pragma once
// Named-function calls as a control sends them, and their failure texts.
#include "engine/engine.h"
#include "support/later_answers.h"

#include <exception>
#include <map>
#include <string>

namespace kvn::test {

// "Function" and, when not empty, "Input" and "Value", plus `extra` parameters.
inline FunctionCall functionCall(const std::string& name, const std::string& input = {},
                                 const std::string& value = {}, const std::map<std::string, std::string>& extra = {})
{
    FunctionCall call = makeFunctionCall(name, input, value);
    for (const auto& [key, text] : extra)
        call.params[key] = text;
    return call;
}

// A default record changed by `edit`: records with optional members cannot
// be written as designated initialisers without warnings.
template <class Record, class Edit>
Record made(Edit edit)
{
    Record record;
    edit(record);
    return record;
}

// The text the call fails with; empty when it succeeded.
// A call whose step answers later (a file read beside the GUI thread) is
// waited for.
inline std::string failureOf(Engine& engine, const FunctionCall& call)
{
    try {
        answerOf([&] { engine.execute(call); });
        return {};
    } catch (const std::exception& e) {
        return e.what();
    }
}

}  // namespace kvn::test
