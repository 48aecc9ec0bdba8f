// The dispatcher: which step runs a named function. GUI thread.
//
// A call's name is matched whole, in this order; the first that takes the
// call handles it:
//  1. the function registered under the name, in any letter case (a hidden
//     one only as spelt): the engine's own (transition effects, buttons and
//     stingers; overlays, layers, effects and colour; buses and master;
//     switching and dynamic values; input audio, selection and playback,
//     lists, input management, picture, titles, video calls; the stand-ins
//     of the output and device names whose module this program lacks) and
//     the modules'. A name has one registration, so no two steps compete
//     for a call; a module's step gets the call with "Function" in the
//     catalogue's spelling and "Input" the key of the input it names;
//  2. the families, for the names they take beyond those they register, in
//     the order added: the engine's (layer numbers past 10, bus letters C to
//     G, mixer channels past 16, AutoPlayFirst… and AutoPlayNext…,
//     SetTextVisible… and SetImageVisible…), then the modules' (Browser…,
//     DataSource…);
//  3. the stand-in families: the other names of the output and device
//     vocabulary (a listed name whose module this program lacks, any
//     Replay…, PTZ…, Script…, StartStopPlayList, …) answer as their
//     stand-ins do (engine/functions_stand_ins.cpp).
// Any other name fails with "Function not found: " and the name as sent
// (control characters shown as \xNN).
// A registered function that names a file it reads (FunctionRegistration::
// files) fails, whoever called it, when the address reader refuses one
// (model/input_address.h: white space or a control character at an end
// or in its scheme), with the reader's text.
#include "engine/engine.h"
#include "engine/function_context.h"

#include "model/api_error.h"
#include "model/function_registry.h"
#include "model/input_address.h"
#include "model/input_state.h"
#include "model/text.h"

#include <optional>

namespace kvn {

namespace {

// The call as a module's step gets it.
FunctionCall moduleCall(const FunctionContext& context)
{
    FunctionCall copy = context.call;
    copy.params["Function"] = context.name;
    if (!context.inputKey.empty())
        copy.params["Input"] = context.inputKey;
    return copy;
}

}  // namespace

std::string Engine::executeImpl(const FunctionCall& call)
{
    const std::string given = call.function();
    if (given.size() > kMaxFunctionNameLength)
        throw ApiError("Function not found: " + shownText(given));
    const FunctionRegistry& functions = functionRegistry();
    const FunctionRegistration* function = functions.find(given);
    if (function && function->role == FunctionRole::Hidden && function->name != given)
        function = nullptr;  // a hidden name has no catalogue spelling to put a call in
    const InputState* resolved = resolveInput(call.input(), false);
    FunctionContext context{.engine = *this,
                            .call = call,
                            .name = function ? function->name : given,
                            .mix = resolveMix(call.param("Mix")),
                            .value = call.value(),
                            .inputKey = resolved ? resolved->key : std::string()};
    if (function) {
        // Every caller's, the main window's too: an address a step would
        // read is refused as the address reader refuses it, not trimmed.
        if (function->files)
            for (const FileUse& use : function->files(call))
                if (use.access == FileAccess::Read)
                    if (InputAddress read = readInputAddress(use.path); read.refused())
                        throw ApiError(std::move(read.refusal));
        if (function->run)
            function->run(context);
        else
            function->runCall(moduleCall(context));
        return {};
    }
    std::optional<FunctionCall> offered;
    for (const FunctionRegistry::Family& family : functions.families()) {
        if (family.step) {
            if (family.step(context))
                return {};
            continue;
        }
        if (!offered)
            offered = moduleCall(context);
        if (family.callStep(*offered))
            return {};
    }
    for (const FamilyStep take : functions.standInFamilies())
        if (take(context))
            return {};
    throw ApiError("Function not found: " + shownText(given));
}

bool Engine::offerToModules(const std::string& name, const FunctionCall& call)
{
    return functionHandlers_.offer(name, call);
}

}  // namespace kvn
