#pragma once
// What a module's init receives: the registries and hooks through which a
// feature plugs into the program. An init fills these and nothing else of
// the program's start-up; runModules hands every init the program's context,
// and a test may hand an init a context over registries of its own to see
// what it registers.
//
// Every registry has the one shape of model/registry.h (add, find, entries);
// a module's single hooks (a window's opener, the outputs' probes) are
// entries of hook registries (model/hook_registry.h), grouped by what they
// are for.
//
// The first six registries of app/ are held by reference, the later ones by
// pointer, so that a test's context over the first six leaves them null.
// What a folder above app/ owns (sources/, engine/) is only forward-declared
// here and held by pointer, so app/ never includes a folder above it: that
// folder sets its slot of programContext() from a static initialiser in its
// own unit, the way the engine fills startupHooks(). The slots of the
// process engine are set when start-up makes the engine, before any init
// runs. A slot is null only in a program that does not link its folder (the
// test programs of lower folders) or in a test's own context; readers pass
// over a null registry as one without entries. The function registry sits in
// model/, so that modules below the engine register through it too;
// programContext() sets it.
//
// The input kinds (model/input_kinds.h) are not here: the render thread
// reads their descriptors without a lock, so every kind is added before the
// first engine starts, and module inits run after it. A module makes the
// sources of an input type through `sources` instead.
namespace kvn {

class DialogRegistry;       // app/module_registry.h
class HttpRouteRegistry;    // app/http_routes.h
class TestHookRegistry;     // app/test_hooks.h
class WindowList;           // app/window_list.h
class SettingsTabRegistry;  // app/settings_tabs.h
class InputPageRegistry;    // app/input_pages.h
class InputSettingsTabRegistry;  // app/input_settings_tabs.h
class EngineHost;           // app/engine_host.h
class WindowOpeners;           // app/window_openers.h
class WindowGetterRegistry;    // app/window_getters.h
class StatusWidgetRegistry;    // app/status_widgets.h
class MainWindowExtensions;    // app/main_window_hooks.h
class MainWindowHooks;         // app/main_window_hooks.h
class MonitorOverlayRegistry;  // app/monitor_overlays.h
class OutputProbes;            // app/output_probes.h
class BrowserHooks;            // app/browser_hooks.h
class NetworkSourceLists;      // sources/network_source_lists.h
class InputMenuRegistry;    // sources/input_menu_registry.h
class SourceRegistry;       // sources/source_registry.h
struct Catalog;             // sources/catalog.h
class FunctionRegistry;     // model/function_registry.h
class FunctionHandlers;     // model/function_handlers.h
struct EngineHooks;         // engine/engine_hooks.h
class Engine;               // engine/engine.h

struct ModuleContext {
    DialogRegistry& dialogs;            // windows opened by name
    HttpRouteRegistry& httpRoutes;      // web endpoints under a first path segment
    TestHookRegistry& testHooks;        // entry points for the test harness
    WindowList& windows;                // the Tools menu, the palette
    SettingsTabRegistry& settingsTabs;  // pages of the Settings window
    InputPageRegistry& inputPages;      // kinds in the Add Input dialog
    InputSettingsTabRegistry* inputSettingsTabs = nullptr;  // extra tabs of the Input Settings window
    FunctionRegistry* functions = nullptr;  // named functions: name, category, help, parameters, step (model/)
    // What the windows ask of other modules (app/):
    WindowOpeners* windowOpeners = nullptr;                // a window's opener that other controls call
    WindowGetterRegistry* windowGetters = nullptr;         // the open tool windows, for the window toggles
    StatusWidgetRegistry* statusWidgets = nullptr;         // tiles of the main window's status line
    MainWindowExtensions* mainWindowExtensions = nullptr;  // called with the main window once it is built
    MainWindowHooks* mainWindowHooks = nullptr;            // what the main window's parts ask of other modules
    MonitorOverlayRegistry* monitorOverlays = nullptr;     // painters over the Preview and Output monitors
    OutputProbes* outputProbes = nullptr;                  // what the windows ask of the outputs
    BrowserHooks* browserHooks = nullptr;                  // browser inputs' pages, for cards and monitors
    NetworkSourceLists* sourceLists = nullptr;             // the NDI and OMT sources found now (sources/)
    // Owned by the folders above app/:
    InputMenuRegistry* inputMenus = nullptr;  // items of every input card's menu (sources/)
    SourceRegistry* sources = nullptr;        // source factories by input type (sources/)
    Catalog* catalog = nullptr;               // lists of the input selection window (sources/)
    // The process engine's (engine/):
    Engine* engine = nullptr;                      // the engine itself, for the modules above it
    FunctionHandlers* functionHandlers = nullptr;  // offered the plug-in calls of the audio strips
    EngineHooks* engineHooks = nullptr;            // the engine's hooks and function-call observers
    EngineHost* engineHost = nullptr;              // the engine as modules below it see it
};

// The program's context over the process-wide registries, created on first
// use; folders above app/ fill their slots in it.
ModuleContext& programContext();

}  // namespace kvn
