/*
 * Gives the generated kinds common ways to register functions and menu items and to run them. A
 * menu item from addFunctionMenuItem keeps the host, function name and value, and when chosen
 * passes them with the input's key to runKindFunction, which has the host execute the call. On the
 * function's side, functionTarget turns the call back into an input and throws when it doesn't
 * fit.
 */
#include "sources/generated/kind_registration.h"

#include "app/engine_host.h"
#include "app/input_settings_tabs.h"
#include "app/module_context.h"
#include "model/api_error.h"
#include "model/function_call.h"
#include "model/input_state.h"
#include "sources/input_menu_registry.h"

#include <QDebug>

namespace kvn::gen {

const InputState& functionTarget(EngineHost& host, const FunctionCall& call, const std::string& type,
                                 const std::string& wrongKind)
{
    const InputState* input = host.resolveInput(call.param("Input"), true);
    if (!input)
        throw ApiError("Input not found");
    if (input->type != type)
        throw ApiError(wrongKind);
    return *input;
}

void addGeneratorFunctions(const ModuleContext& context,
                           std::vector<FunctionRegistration> (*functions)(EngineHost& host))
{
    // Without a host or a registry the factory isn't called at all.
    if (context.engineHost && context.functions)
        context.functions->add("Generators", functions(*context.engineHost));
}

void addFunctionMenuItem(const ModuleContext& context, const QString& title,
                         std::function<bool(const InputState&)> appliesTo, const std::string& function,
                         const std::string& value)
{
    if (!context.inputMenus)
        return;
    // The pointer is copied because the action runs after the registration, when the context may
    // be gone. It may be null, which runKindFunction accepts.
    EngineHost* host = context.engineHost;
    context.inputMenus->add({.title = title,
                             .appliesTo = std::move(appliesTo),
                             .action = [host, function, value](const std::string& key) {
                                 runKindFunction(host, function, key, value);
                             },
                             .buildMenu = {}});
}

void addSettingsMenuItem(const ModuleContext& context, const QString& tab,
                         std::function<bool(const InputState&)> appliesTo)
{
    if (!context.inputMenus)
        return;
    context.inputMenus->add({.title = tab + QStringLiteral(" Settings..."),
                             .appliesTo = std::move(appliesTo),
                             .action = [tab](const std::string& key) { openInputSettings(key, tab); },
                             .buildMenu = {}});
}

void runKindFunction(EngineHost* host, const std::string& function, const std::string& inputKey,
                     const std::string& value)
{
    std::string error;
    // A null host ends this quietly. The message goes through %s, so a percent sign in it isn't
    // read as a format.
    if (host && !host->tryExecute(makeFunctionCall(function, inputKey, value), &error))
        qWarning("%s: %s", function.c_str(), error.c_str());
}

}  // namespace kvn::gen
