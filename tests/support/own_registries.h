#pragma once
// A module context over registries of the test's own, to hand a module init
// and see what it registers; the slots of sources/ and engine/ start empty.
#include "app/http_routes.h"
#include "app/input_pages.h"
#include "app/module_context.h"
#include "app/module_registry.h"
#include "app/settings_tabs.h"
#include "app/test_hooks.h"
#include "app/window_list.h"

namespace kvn::test {

struct OwnRegistries {
    DialogRegistry dialogs;
    HttpRouteRegistry routes;
    TestHookRegistry hooks;
    WindowList windows;
    SettingsTabRegistry tabs;
    InputPageRegistry pages;
    ModuleContext context{dialogs, routes, hooks, windows, tabs, pages};
};

}  // namespace kvn::test
