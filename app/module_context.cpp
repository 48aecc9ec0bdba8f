/*
 * Assembles the one context that module inits receive: the first six registries are bound by
 * reference, the later ones by pointer. Slots not named in the initialiser, such as the engine's,
 * start null and are filled through the mutable reference returned here.
 */
#include "app/module_context.h"

#include "app/browser_hooks.h"
#include "app/http_routes.h"
#include "app/input_pages.h"
#include "app/input_settings_tabs.h"
#include "app/main_window_hooks.h"
#include "app/module_registry.h"
#include "app/monitor_overlays.h"
#include "app/output_probes.h"
#include "app/settings_tabs.h"
#include "app/status_widgets.h"
#include "app/test_hooks.h"
#include "app/window_getters.h"
#include "app/window_list.h"
#include "app/window_openers.h"
#include "model/function_registry.h"

namespace kvn {

ModuleContext& programContext()
{
    // Designated initialisers must follow the member order of ModuleContext, and the six
    // references cannot be left out. An accessor called here must not itself call
    // programContext(): re-entering a static's initialisation is undefined behaviour.
    static ModuleContext context{.dialogs = dialogRegistry(),
                                 .httpRoutes = httpRouteRegistry(),
                                 .testHooks = testHookRegistry(),
                                 .windows = windowList(),
                                 .settingsTabs = settingsTabRegistry(),
                                 .inputPages = uiHookRegistry(),
                                 .inputSettingsTabs = &inputSettingsTabs(),
                                 .functions = &functionRegistry(),
                                 .windowOpeners = &windowOpeners(),
                                 .windowGetters = &windowGetters(),
                                 .statusWidgets = &statusWidgetRegistry(),
                                 .mainWindowExtensions = &mainWindowExtensions(),
                                 .mainWindowHooks = &mainWindowHooks(),
                                 .monitorOverlays = &monitorOverlayRegistry(),
                                 .outputProbes = &outputProbes(),
                                 .browserHooks = &browserHooks()};
    return context;
}

}  // namespace kvn
