#pragma once
// One named-function call as the function steps see it.
#include "engine/main_mix.h"
#include "model/function_call.h"

#include <cstddef>
#include <string>

namespace kvn {

class Engine;
struct InputState;

// GUI thread; valid during the call only.
struct FunctionContext {
    Engine& engine;
    const FunctionCall& call;
    std::string name;      // the catalogue's spelling; steps compare against it
    std::string mix;       // kMainMix or a Mix input's key
    std::string value;     // "Value" unchanged
    std::string inputKey;  // the input "Input" names, empty when none

    // The key of the target input: the one "Input" names, else the preview
    // input when "Input" is empty; throws ApiError "Input not found".
    std::string targetKey() const;
    // The stored target input; valid until the input list next changes.
    InputState& target() const;
    // Runs a rewritten call through the dispatcher again (not counted as a
    // nested call, observers not told).
    std::string dispatch(const FunctionCall& rewritten) const;
};

// Names longer than this are nobody's: they fail before any name is
// compared, whatever a network peer sends.
constexpr std::size_t kMaxFunctionNameLength = 128;

}  // namespace kvn
