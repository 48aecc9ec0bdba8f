// Module "nettest": the network test's functions, its window under the
// dialog id "networkTest" and in the window list, the monitor's status
// tile, and the route "nettest" reporting the test and monitor as JSON.
#include "app/http_routes.h"
#include "app/module_context.h"
#include "app/module_registry.h"
#include "app/status_widgets.h"
#include "app/window_list.h"
#include "engine/engine.h"
#include "model/function_registry.h"
#include "model/store.h"
#include "ui/tools/net_monitor.h"
#include "ui/tools/net_test_window.h"
#include "ui/tools/net_tester.h"

#include <QCoreApplication>
#include <QTimer>

#include <algorithm>

namespace kvn {

namespace {

// One value per row of the table below; a new function needs a row there and a case in
// runNetFunction().
enum class NetFunction { Test, MonitorOn, MonitorOff, MonitorOnOff, ShowHide };

struct NetFunctionRow {
    const char* name;
    const char* help;
    NetFunction function;
};

constexpr NetFunctionRow kNetFunctions[] = {
    {"NetworkTest", "Run the Network Test (latency, download, upload) — Tools ▸ Network Test.", NetFunction::Test},
    {"NetworkMonitorOn", "Network Monitor on: a short upload test every few minutes, shown in the status bar.",
     NetFunction::MonitorOn},
    {"NetworkMonitorOff", "Network Monitor off.", NetFunction::MonitorOff},
    {"NetworkMonitorOnOff", "Network Monitor on / off.", NetFunction::MonitorOnOff},
    {"NetworkTestShowHide", "Show or hide the Network Test window.", NetFunction::ShowHide},
};

// Start-up settles before the monitor's first test.
constexpr int kMonitorArmDelayMs = 3000;

void setMonitor(Store& store, bool on)
{
    // Goes through the store's patch instead of writing the field, as the other settings changes
    // do not call the monitor either: it is armed again from the store's settingsChanged signal.
    store.patchSettings([on](AppSettings& s) { s.options.netMonitor = on; });
}

void runNetFunction(Engine& engine, NetFunction function)
{
    Store& store = engine.store();
    switch (function) {
    case NetFunction::Test:
        // Returns at once; the outcome is read from the engine after its finished() signal.
        Tester::instance().start(true);
        break;
    case NetFunction::MonitorOn:
        setMonitor(store, true);
        break;
    case NetFunction::MonitorOff:
        setMonitor(store, false);
        break;
    case NetFunction::MonitorOnOff:
        // Flips the stored setting, so the function and the window's switch work on the same
        // state.
        setMonitor(store, !store.settings.options.netMonitor);
        break;
    case NetFunction::ShowHide:
        openNetworkTest(engine);
        break;
    }
}

HttpReply networkTestStatus(const Store& store)
{
    const Tester& tester = Tester::instance();
    // The last finished run. While a new one is going, "busy" is true and these values are still
    // the previous ones; "at" is 0 and the numbers are -1 before the first run ends. The minutes
    // are reported clamped to 1..240, so a stored 0 reads as 1.
    const NetResult& last = tester.last();
    const OptionsSettings& options = store.settings.options;
    return jsonReply(Json{{"busy", tester.running()},
                          {"monitor", options.netMonitor},
                          {"minutes", std::clamp(options.netMonitorMinutes, 1, 240)},
                          {"pingMs", last.pingMs},
                          {"downMbps", last.downMbps},
                          {"upMbps", last.upMbps},
                          {"error", last.error.toStdString()},
                          {"at", last.at}});
}

}  // namespace

KVN_MODULE(91, nettest)

void kvn_module_init_nettest(const ModuleContext& context)
{
    Engine* engine = context.engine;
    // The functions, the window and the tile all work on an engine, so without one nothing is
    // registered.
    if (!engine)
        return;
    Store& store = engine->store();
    // Set before anything that can start a run is registered, so a run reads this store's server
    // setting.
    Tester::instance().setStore(&store);
    if (context.functions) {
        std::vector<FunctionRegistration> functions;
        // The callback copies the row's function value and the engine pointer, so it does not
        // depend on the loop variable.
        for (const NetFunctionRow& row : kNetFunctions)
            functions.push_back({.name = row.name,
                                 .category = "General",
                                 .help = row.help,
                                 .runCall = [engine, function = row.function](const FunctionCall&) {
                                     runNetFunction(*engine, function);
                                 }});
        context.functions->add("General", std::move(functions));
    }
    context.dialogs.add({"networkTest", [engine] { openNetworkTest(*engine); }});
    // Same opener as the dialog above, so choosing either while the window is open closes it.
    context.windows.add({QStringLiteral("Network Test…"), [engine] { openNetworkTest(*engine); },
                         QStringLiteral("Network")});
    // The registry is optional. The tile gets the status line as its parent widget.
    if (StatusWidgetRegistry* tiles = context.statusWidgets)
        tiles->add({"nettest", [engine](QWidget* line) -> QWidget* { return new NetStatus(*engine, line); }});
    context.httpRoutes.add({"nettest", [&store](const HttpRequest&) { return networkTestStatus(store); }});
    // The timer needs the application object as its context, and is dropped with it.
    if (QCoreApplication* app = QCoreApplication::instance())
        QTimer::singleShot(kMonitorArmDelayMs, app, [&store] {
            // The signal is connected only now, so a settings change during the first 3 s does not
            // arm the monitor early; this first call finds it in the store. Afterwards each
            // settings change arms it again.
            armNetworkMonitor(store);
            QObject::connect(&store, &Store::settingsChanged, &store, [&store] { armNetworkMonitor(store); });
        });
}

}  // namespace kvn
