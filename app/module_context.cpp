#include "app/module_context.h"

#include "app/http_routes.h"
#include "app/input_pages.h"
#include "app/input_settings_tabs.h"
#include "app/module_registry.h"
#include "app/settings_tabs.h"
#include "app/test_hooks.h"
#include "app/window_list.h"
#include "model/function_registry.h"

namespace kvn {

ModuleContext& programContext()
{
    static ModuleContext context{.dialogs = dialogRegistry(),
                                 .httpRoutes = httpRouteRegistry(),
                                 .testHooks = testHookRegistry(),
                                 .windows = windowList(),
                                 .settingsTabs = settingsTabRegistry(),
                                 .inputPages = uiHookRegistry(),
                                 .inputSettingsTabs = &inputSettingsTabs(),
                                 .functions = &functionRegistry()};
    return context;
}

}  // namespace kvn
