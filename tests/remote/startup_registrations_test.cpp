// The modules of the control services: each name once, at its priority.
#include "app/module_registry.h"

#include <gtest/gtest.h>

#include <map>

namespace kvn {
namespace {

TEST(StartupRegistrations, TheControlModulesOnceEachAtTheirPriorities)
{
    std::multimap<std::string, int> found;
    for (const ModuleEntry& module : moduleList().entries())
        found.emplace(module.name, module.priority);
    const std::pair<const char*, int> expected[] = {{"shortcuts", 40}, {"scripting", 41}, {"sendkeys", 42},
                                                    {"ptz", 43},       {"localitems", 44}, {"tallyserial", 64}};
    for (const auto& [name, priority] : expected) {
        ASSERT_EQ(found.count(name), 1u) << name;
        EXPECT_EQ(found.find(name)->second, priority) << name;
    }
}

}  // namespace
}  // namespace kvn
