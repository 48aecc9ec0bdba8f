#include "app/main_window_hooks.h"

namespace kvn {

namespace {
std::vector<MainWindowHook>& hooks()
{
    static std::vector<MainWindowHook> list;
    return list;
}
}  // namespace

void registerMainWindowHook(MainWindowHook hook)
{
    if (hook)
        hooks().push_back(std::move(hook));
}

const std::vector<MainWindowHook>& mainWindowHooks()
{
    return hooks();
}

}  // namespace kvn
