#include "app/test_hooks.h"

namespace kvn {

TestHookRegistry& testHookRegistry()
{
    static TestHookRegistry hooks;
    return hooks;
}

bool registerTestHook(const std::string& name, TestHook hook)
{
    testHookRegistry().add({name, std::move(hook)});
    return true;
}

}  // namespace kvn
