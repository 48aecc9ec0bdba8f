// The dispatcher: which step runs a named function. GUI thread.
//
// A call's name is first put in the catalogue's spelling, then matched
// whole, in this order; the first that takes the call handles it:
//  1. the function registered under the name: the engine's own (transition
//     effects, buttons and stingers; overlays, layers, effects and colour;
//     buses and master; the output and device group; switching and dynamic
//     values; input audio, selection and playback, lists, input management,
//     picture, titles, video calls) and the modules'. A name has one
//     registration, so no two steps compete for a call;
//  2. the engine's families for the names they take beyond those they
//     register: layer numbers past 10, bus letters C to G, mixer channels
//     past 16, AutoPlayFirst… and AutoPlayNext…, SetTextVisible… and
//     SetImageVisible…, and the output and device names (any Replay…,
//     PTZ…, SetOutput5 …);
//  3. the module handlers, in the order they were appended: module start
//     order, the preset handler last.
// The output and device group offers its calls to the module handlers
// before its own fallback (engine/functions_outputs.cpp); a listed name
// that nothing handles yet (engine/functions_pending.cpp) goes on to 2 and 3.
#include "engine/engine.h"
#include "engine/function_context.h"
#include "engine/function_registry.h"

#include "app/function_catalog.h"
#include "model/api_error.h"
#include "model/input_state.h"

namespace kvn {

std::string Engine::executeImpl(const FunctionCall& call)
{
    const std::string given = call.function();
    if (given.size() > kMaxFunctionNameLength)
        throw ApiError("Function not found: " + given);
    const InputState* resolved = resolveInput(call.input(), false);
    FunctionContext context{.engine = *this,
                            .call = call,
                            .name = canonicalFunctionName(given),
                            .mix = resolveMix(call.param("Mix")),
                            .value = call.value(),
                            .inputKey = resolved ? resolved->key : std::string()};
    const FunctionRegistry& functions = functionRegistry();
    if (const FunctionRegistration* function = functions.find(context.name); function && function->run) {
        function->run(context);
        return {};
    }
    for (const FamilyStep take : functions.families())
        if (take(context))
            return {};

    // Modules receive the stable identity of the input, whatever the caller used.
    FunctionCall copy = call;
    copy.params["Function"] = context.name;
    if (!context.inputKey.empty())
        copy.params["Input"] = context.inputKey;
    if (offerToModules(context.name, copy))
        return {};
    throw ApiError("Function not found: " + given);
}

bool Engine::offerToModules(const std::string& name, const FunctionCall& call)
{
    return functionHandlers_.offer(name, call);
}

}  // namespace kvn
