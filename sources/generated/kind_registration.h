#pragma once
// The steps of a generated kind's registration that every kind shares: the
// "<tab> Settings..." menu item, its named functions listed under
// "Generators" with their handlers, and menu or panel actions that run a
// function and only log its failure. GUI thread, at module init.
#include "app/function_catalog.h"

#include <QString>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace kvn {
class EngineHost;
struct FunctionCall;
struct InputState;
struct ModuleContext;
}  // namespace kvn

namespace kvn::gen {

using KindHandler = bool (*)(EngineHost& host, const std::string& name, const FunctionCall& call);

// The row of a kind's function table named exactly `name`, or null.
template <class Table>
const auto* findFunction(const Table& table, const std::string& name)
{
    for (const auto& entry : table) {
        if (name == entry.name)
            return &entry;
    }
    return static_cast<decltype(&table[0])>(nullptr);
}

// The input a kind's function acts on: its Input (empty: the preview).
// Throws kvn::ApiError "Input not found", or `wrongKind` for an input whose
// type is not `type`.
const InputState& functionTarget(EngineHost& host, const FunctionCall& call, const std::string& type,
                                 const std::string& wrongKind);

// The catalogue entries of a kind's function table (rows with name and help).
template <class Table>
std::vector<FunctionInfo> functionInfos(const Table& table)
{
    std::vector<FunctionInfo> listed;
    for (const auto& entry : table)
        listed.push_back({.name = entry.name, .category = {}, .description = entry.help});
    return listed;
}

// Lists `functions` under "Generators" and appends the handlers, in order,
// to the engine's function handlers; nothing without an engine host.
void addGeneratorFunctions(const ModuleContext& context, const std::vector<FunctionInfo>& functions,
                           std::initializer_list<KindHandler> handlers);
// A menu item that runs `function` with `value` on the input it is chosen for.
void addFunctionMenuItem(const ModuleContext& context, const QString& title,
                         std::function<bool(const InputState&)> appliesTo, const std::string& function,
                         const std::string& value);
// "<tab> Settings...": opens the input's settings window on that tab.
void addSettingsMenuItem(const ModuleContext& context, const QString& tab,
                         std::function<bool(const InputState&)> appliesTo);
// Runs `function` on the input with `value` (each only when not empty); a
// failure is logged as a warning and shown to nobody.
void runKindFunction(EngineHost* host, const std::string& function, const std::string& inputKey,
                     const std::string& value);

}  // namespace kvn::gen
