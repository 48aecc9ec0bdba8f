// The six automation modules: the Auto Director, Audio Ducking, the Signal
// Monitor, Macros and the web route "automation" are wired here;
// "automation" puts the four windows into the window list, each opening
// whatever dialog is registered under its id when chosen.
#include "app/http_routes.h"
#include "app/module_context.h"
#include "app/module_registry.h"
#include "app/monitor_overlays.h"
#include "app/test_hooks.h"
#include "app/window_list.h"
#include "engine/engine.h"
#include "engine/engine_hooks.h"
#include "model/function_registry.h"
#include "model/presets.h"
#include "model/store.h"
#include "production/automation/autodirector.h"
#include "production/automation/autodirector_window.h"
#include "production/automation/automation.h"
#include "production/automation/automation_web.h"
#include "production/automation/ducking.h"
#include "production/automation/ducking_window.h"
#include "production/automation/macro_functions.h"
#include "production/automation/macro_window.h"
#include "production/automation/macros.h"
#include "production/automation/monitor.h"
#include "production/automation/monitor_module.h"
#include "production/automation/monitor_window.h"

#include <QPainter>

#include <nlohmann/json.hpp>

// Registers the automation modules and connects each feature to the rest of the program when its
// init function runs. The feature modules follow one pattern: take the process-wide instance, add
// its functions and window, then load its stored state. Signals and hooks set up here later call
// back into those same instances, so the lambdas hold references to them. The web module exposes
// the four services over HTTP, and the last one fills the window list.
KVN_MODULE(88, automation_autodirector)
KVN_MODULE(89, automation_ducking)
KVN_MODULE(90, automation_watchdog)
KVN_MODULE(91, automation_macros)
KVN_MODULE(92, automation)
KVN_MODULE(92, automation_web)

void kvn_module_init_automation_autodirector(const kvn::ModuleContext& context)
{
    using namespace kvn::automation;
    AutoDirector& director = AutoDirector::instance();
    // The function registry is optional in the context: without it the functions are left out,
    // while the window, signals and loading are still set up.
    if (context.functions)
        context.functions->add("Automation", autoDirectorFunctions(director));
    registerAutoDirectorWindow(context.dialogs);
    // Passing the director as the context object ties the connection to its lifetime, so the
    // captured reference is not used after it is destroyed.
    QObject::connect(&kvn::Presets::instance(), &kvn::Presets::loaded, &director, [&director] { director.load(); });
    QObject::connect(&director.store(), &kvn::Store::changed, &director, [&director] { director.syncFromProduction(); });
    // The connection above covers only later preset loads, so the first load is made by hand.
    director.load();
    if (context.monitorOverlays)
        context.monitorOverlays->add({"automation_autodirector",
                                      [&director](QPainter& painter, const QRectF& picture, bool isOutput) {
                                          paintAutoBadge(director, painter, picture.toRect(), isOutput);
                                      }});
}

void kvn_module_init_automation_ducking(const kvn::ModuleContext& context)
{
    using namespace kvn::automation;
    Ducker& ducker = Ducker::instance();
    if (context.functions)
        context.functions->add("Automation", duckingFunctions(ducker));
    registerDuckWindow(context.dialogs);
    QObject::connect(&kvn::Presets::instance(), &kvn::Presets::loaded, &ducker, [&ducker] { ducker.load(); });
    // A preset load runs load() outright, whereas a store change goes through reloadIfChanged().
    QObject::connect(&ducker.store(), &kvn::Store::changed, &ducker, [&ducker] { ducker.reloadIfChanged(); });
    ducker.load();
}

void kvn_module_init_automation_watchdog(const kvn::ModuleContext& context)
{
    using namespace kvn::automation;
    Monitor& monitor = Monitor::instance();
    if (context.functions)
        context.functions->add("Automation", signalMonitorFunctions(monitor));
    registerSignalMonitorWindow(context.dialogs);
    monitor.load();
    // Must follow load(): the log line depends on the loaded `active` setting.
    if (monitor.settings().active)
        monitor.addLog(QStringLiteral("INFO"), QStringLiteral("Signal Monitor started"));
    // Painting is optional too; the picture's fractional rectangle is rounded to whole pixels
    // before the banner is drawn.
    if (context.monitorOverlays)
        context.monitorOverlays->add({"automation_watchdog", [&monitor](QPainter& painter, const QRectF& picture, bool isOutput) {
                                          paintBanner(monitor, painter, picture.toRect(), isOutput);
                                      }});
    // Hands out the same JSON text that the web route's "/status" answer carries under "watchdog".
    context.testHooks.add({"signalMonitorStatus", [&monitor](const std::string&) { return monitor.statusJson(); }});
}

void kvn_module_init_automation_web(const kvn::ModuleContext& context)
{
    using namespace kvn::automation;
    // The handler captures nothing and fetches the instances on each request.
    // prepareAutomationRequest is the step run beforehand: it parses a posted macros file into
    // `request.prepared`, so that the handler only has to add the macros.
    context.httpRoutes.add({"automation", [](const kvn::HttpRequest& request) {
                                return automationRoute(Monitor::instance(), Macros::instance(), Ducker::instance(),
                                                       AutoDirector::instance(), request);
                            },
                            &prepareAutomationRequest});
}

void kvn_module_init_automation_macros(const kvn::ModuleContext& context)
{
    using namespace kvn::automation;
    Macros& list = Macros::instance();
    if (context.functions)
        context.functions->add("Automation", macroFunctions(list));
    // Passes observed function calls to the macro list. Calls made through automation's execute()
    // arrive with the call depth raised, which is how the recorder can tell them from the
    // operator's.
    if (context.engineHooks)
        context.engineHooks->functionObservers.push_back(
            [&list](const kvn::FunctionCall& call) { list.onFunctionCalled(call); });
    registerMacroWindow(context.dialogs);
    // The status document the web route will serve, for scripted checks meanwhile.
    context.testHooks.add({"macrosStatus", [&list](const std::string&) { return macrosStatus(list).dump(); }});
    // Macros follow the store's settingsChanged signal, not the `changed` signal that the director
    // and the ducker listen to.
    QObject::connect(&list.store(), &kvn::Store::settingsChanged, &list, [&list] { list.reloadIfChanged(); });
    list.load();
}

void kvn_module_init_automation(const kvn::ModuleContext& context)
{
    struct Entry {
        const char* title;
        const char* dialog;
    };
    // The second column must match the ids the dialogs are registered under, such as
    // "autoDirector"; a mismatch gives a window entry that does nothing when chosen.
    static constexpr Entry kEntries[] = {
        {"Auto Director", "autoDirector"},
        {"Audio Ducking", "ducking"},
        {"Signal Monitor", "signalMonitor"},
        {"Macros", "macros"},
    };
    // A pointer for the lambdas to copy; the registry it points to must outlive the window list
    // entries.
    kvn::DialogRegistry* dialogs = &context.dialogs;
    for (const Entry& entry : kEntries)
        context.windows.add({QString::fromUtf8(entry.title),
                             [dialogs, id = std::string(entry.dialog)] {
                                 // The lookup happens on choosing, not here, so this module does
                                 // not need the dialogs registered first. An unknown id or an
                                 // entry without an `open` action is ignored.
                                 if (const kvn::DialogEntry* found = dialogs->find(id))
                                     if (found->open)
                                         found->open();
                             },
                             QStringLiteral("Automation")});
}
