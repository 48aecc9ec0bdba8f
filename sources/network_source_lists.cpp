#include "sources/network_source_lists.h"

#include "app/module_context.h"

namespace kvn {

namespace {

// The program's lists; the program's context holds them.
[[maybe_unused]] const bool listsInContext = [] {
    static NetworkSourceLists lists;
    programContext().sourceLists = &lists;
    return true;
}();

}  // namespace

std::vector<std::string> networkSources(const NetworkSourceLists* lists, const std::string& protocol)
{
    const NetworkSourceList* found = lists ? lists->find(protocol) : nullptr;
    return found && found->list ? found->list() : std::vector<std::string>{};
}

}  // namespace kvn
