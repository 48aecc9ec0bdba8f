#pragma once
// What a module's init receives: the registries through which a feature
// plugs into the program. An init fills these and nothing else of the
// program's start-up; runModules hands every init the program's context,
// and a test may hand an init a context over registries of its own to see
// what it registers.
//
// Every registry has the one shape of model/registry.h (add, find, entries).
// The registries of app/ are held by reference. A registry owned by a folder
// above app/ (sources/, engine/) is only forward-declared here and held by
// pointer: that folder sets its slot of programContext() from a static
// initialiser in its own unit, the way the engine fills startupHooks(), so
// app/ never includes a folder above it. Such a slot is null only in a
// program that does not link the folder (the test programs of lower folders).
namespace kvn {

class DialogRegistry;       // app/module_registry.h
class HttpRouteRegistry;    // app/http_routes.h
class TestHookRegistry;     // app/test_hooks.h
class WindowList;           // app/window_list.h
class SettingsTabRegistry;  // app/settings_tabs.h
class InputPageRegistry;    // app/input_pages.h
class InputMenuRegistry;    // sources/input_menu_registry.h

struct ModuleContext {
    DialogRegistry& dialogs;            // windows opened by name
    HttpRouteRegistry& httpRoutes;      // web endpoints under a first path segment
    TestHookRegistry& testHooks;        // entry points for the test harness
    WindowList& windows;                // the Tools menu, the palette
    SettingsTabRegistry& settingsTabs;  // pages of the Settings window
    InputPageRegistry& inputPages;      // kinds in the Add Input dialog
    InputMenuRegistry* inputMenus = nullptr;  // items of every input card's menu (sources/)
};

// The program's context over the process-wide registries, created on first
// use; folders above app/ fill their slots in it before main.
ModuleContext& programContext();

}  // namespace kvn
