#pragma once
#include <map>
#include <string>
#include <string_view>

namespace kvn {

// One call of a named function: parameter name -> text. Names are
// case-sensitive; the canonical spellings are "Function", "Input", "Value",
// "Duration", "Mix", "SelectedName", "SelectedIndex", "Channel", "Layer".
struct FunctionCall {
    std::map<std::string, std::string, std::less<>> params;

    // The value stored under exactly this name, or empty text.
    std::string param(std::string_view name) const;
    std::string function() const { return param("Function"); }
    std::string input() const { return param("Input"); }
    std::string value() const { return param("Value"); }

    bool operator==(const FunctionCall&) const = default;
};

// "Function" is always set; "Input" and "Value" only when not empty.
FunctionCall makeFunctionCall(std::string_view function, std::string_view input = {},
                              std::string_view value = {});

// `call` with ill-formed UTF-8 in its names and texts replaced
// (model/utf8_text.h): `call` itself when it is well-formed, else `repaired`
// filled with the repair. The engine runs every call through it.
const FunctionCall& withValidUtf8(const FunctionCall& call, FunctionCall& repaired);

}  // namespace kvn
