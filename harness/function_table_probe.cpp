// The built-in function table, for scripts that check it against the
// function list the registrations give (kvn.functions()):
//   kvn.hook("functionTable")   [{"category":…, "names":[…]}, …] in table order
#include "app/function_listing.h"
#include "app/test_hooks.h"

#include <nlohmann/json.hpp>

namespace kvn {

namespace {

std::string functionTable(const std::string&)
{
    nlohmann::json groups = nlohmann::json::array();
    for (const BuiltinFunctionGroup& group : builtinFunctionTable())
        groups.push_back({{"category", group.category}, {"names", group.names}});
    return groups.dump();
}

const bool functionTableProbeRegistered = registerTestHook("functionTable", functionTable);

}  // namespace

}  // namespace kvn
