#pragma once
// The steps of a generated kind's registration that every kind shares: the
// "<tab> Settings..." menu item, its named functions registered under
// "Generators", and menu or panel actions that run a function and only log
// its failure. GUI thread, at module init.
#include "model/function_registry.h"

#include <QString>
#include <functional>
#include <string>
#include <vector>

namespace kvn {
class EngineHost;
struct FunctionCall;
struct InputState;
struct ModuleContext;
}  // namespace kvn

namespace kvn::gen {

// The input a kind's function acts on: its Input (empty: the preview).
// Throws kvn::ApiError "Input not found", or `wrongKind` for an input whose
// type is not `type`.
const InputState& functionTarget(EngineHost& host, const FunctionCall& call, const std::string& type,
                                 const std::string& wrongKind);

// The registrations of a kind's function table (rows with name, help and
// params): each row's step runs `run` with the row on `host`.
template <class Row, std::size_t N>
std::vector<FunctionRegistration> kindFunctions(EngineHost& host, const Row (&rows)[N],
                                                void (*run)(EngineHost& host, const Row& row, const FunctionCall& call))
{
    std::vector<FunctionRegistration> out;
    for (const Row& row : rows)
        out.push_back({.name = row.name,
                       .help = row.help,
                       .params = row.params,
                       .runCall = [&host, &row, run](const FunctionCall& call) { run(host, row, call); }});
    return out;
}

// Registers the functions `functions` makes under "Generators"; nothing
// without an engine host.
void addGeneratorFunctions(const ModuleContext& context,
                           std::vector<FunctionRegistration> (*functions)(EngineHost& host));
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
