/*
 * Gathers function registrations from static initialisers and module inits into one shared
 * registry, and lists the newly added ones for editors. Names a family lists are registered like
 * the rest; addFamily keeps its step for the names beyond them.
 */
#include "engine/function_registry.h"

#include "app/function_catalog.h"
#include "app/module_context.h"

namespace kvn {

namespace {
// Module inits register their functions through their context.
[[maybe_unused]] const bool functionsInContext = [] {
    programContext().functions = &functionRegistry();
    return true;
}();
}  // namespace

void FunctionRegistry::add(const std::string& group, std::vector<FunctionRegistration> functions)
{
    std::vector<FunctionInfo> listed;
    for (FunctionRegistration& function : functions) {
        if (function.category.empty())
            function.category = group;
        // Copied before the move below empties function; a duplicate name is refused by add and so
        // is not listed again.
        FunctionInfo info{function.name, function.category, function.help};
        if (functions_.add(std::move(function)))
            listed.push_back(std::move(info));
    }
    listFunctions(group, listed);
}

void FunctionRegistry::addFamily(FamilyStep step) { families_.push_back(step); }

FunctionRegistry& functionRegistry()
{
    // Built on the first call, so initialisers in other files can register in any order.
    static FunctionRegistry registry;
    return registry;
}

bool registerFunctions(const std::string& group, std::vector<FunctionRegistration> functions)
{
    functionRegistry().add(group, std::move(functions));
    return true;
}

std::vector<FunctionRegistration> familyFunctions(const std::vector<std::string>& names, FamilyStep step,
                                                  FamilyHelp help)
{
    std::vector<FunctionRegistration> out;
    out.reserve(names.size());
    // The step's result is dropped, since the registry has already matched the name.
    for (const std::string& name : names)
        out.push_back({.name = name,
                       .help = help ? help(name) : std::string(),
                       .run = [step](FunctionContext& context) { step(context); }});
    return out;
}

}  // namespace kvn
