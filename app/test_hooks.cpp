#include "app/test_hooks.h"

namespace kvn {

std::map<std::string, TestHook>& testHookRegistry()
{
    static std::map<std::string, TestHook> hooks;
    return hooks;
}

bool registerTestHook(const std::string& name, TestHook hook)
{
    testHookRegistry()[name] = std::move(hook);
    return true;
}

}  // namespace kvn
