// Module "showctl": the rundown service, the Scheduler and the clock-input
// feeder on the process engine, their functions under "Show Control", the
// Rundown window (dialog "rundown"), its status tile and Output monitor
// countdown, the production clocks' panel after the T-bar and their status
// tile, the Production Clocks window (dialog "productionClocks"), the
// Scheduler window (dialog "scheduler"), the Studio Clock
// (dialog "studioClock", full screen), the window entries and the web
// routes "rundown" and "clock".
#include "app/http_routes.h"
#include "app/main_window_hooks.h"
#include "app/module_context.h"
#include "app/module_registry.h"
#include "app/monitor_overlays.h"
#include "app/status_widgets.h"
#include "app/window_list.h"
#include "engine/engine.h"
#include "engine/main_mix.h"
#include "engine/switcher.h"
#include "model/function_registry.h"
#include "model/presets.h"
#include "app/test_hooks.h"
#include "production/showctl/clock_displays.h"
#include "production/showctl/production_clocks.h"
#include "production/showctl/production_clocks_window.h"
#include "production/showctl/rundown.h"
#include "production/showctl/rundown_views.h"
#include "production/showctl/rundown_window.h"
#include "production/showctl/scheduler.h"
#include "production/showctl/scheduler_window.h"
#include "production/showctl/showctl.h"
#include "production/showctl/studio_clock.h"

#include <cstdint>
#include <cstdlib>

KVN_MODULE(85, showctl)

namespace {

kvn::showctl::RundownEnv engineEnv(kvn::Engine& engine)
{
    return {.store = &engine.store(),
            .execute = [&engine](const kvn::FunctionCall& call, const kvn::Caller& caller, std::string* error) {
                return engine.tryExecute(call, caller, error);
            },
            .resolveInput = [&engine](const std::string& reference) -> const kvn::InputState* {
                return engine.resolveInput(reference, false);
            },
            .mainTransitionRunning = [&engine] { return engine.switcher().run(kvn::kMainMix) != nullptr; }};
}

}  // namespace

void kvn_module_init_showctl(const kvn::ModuleContext& context)
{
    using namespace kvn::showctl;
    if (!context.engine)
        return;
    Rundown& rundown = Rundown::install(engineEnv(*context.engine));
    // The one open preset's loads reset the live state.
    rundown.init(&kvn::Presets::instance());
    Scheduler& scheduler = Scheduler::install(
        {.store = &context.engine->store(),
         .execute = [engine = context.engine](const kvn::FunctionCall& call, const kvn::Caller& caller,
                                              std::string* error) { return engine->tryExecute(call, caller, error); },
         .nowMs = {}});
    scheduler.start(&kvn::Presets::instance());
    InputFeeder::start(context.engine->store());
    // The Production Clocks window's "Create Input", for scripts.
    context.testHooks.add({"showctl.createClockInput", [engine = context.engine](const std::string& clock) {
                               const int number = std::atoi(clock.c_str());
                               return number == 1 || number == 2 ? createClockInput(*engine, number - 1)
                                                                 : std::string();
                           }});
    // The Scheduler's clock for scripts: held at a time (ms since the
    // epoch; a jump fires nothing it skipped), moved on from there by
    // "+<ms>" (what falls due on the way runs at the next tick), or the
    // system's again for an empty text.
    auto held = std::make_shared<std::int64_t>(0);
    context.testHooks.add({"showctl.schedulerClock", [&scheduler, held](const std::string& ms) {
                               if (ms.empty()) {
                                   scheduler.setClock({});
                                   return std::string("system");
                               }
                               if (ms.front() == '+') {
                                   *held += std::int64_t(std::atoll(ms.c_str() + 1));
                                   return std::to_string(*held);
                               }
                               *held = std::int64_t(std::atoll(ms.c_str()));
                               scheduler.setClock([held] { return *held; });
                               return std::to_string(*held);
                           }});
    if (context.functions) {
        auto functions = rundownFunctions(rundown);
        for (auto& f : schedulerFunctions(scheduler))
            functions.push_back(std::move(f));
        for (auto& f : studioClockFunctions())
            functions.push_back(std::move(f));
        context.functions->add("Show Control", std::move(functions));
    }
    setStudioClockSources({.store = &context.engine->store(), .rundown = &rundown, .scheduler = &scheduler});
    context.dialogs.add({"rundown", [] { openRundown(); }});
    context.dialogs.add({"scheduler", [] { openScheduler(); }});
    context.dialogs.add({"productionClocks", [] { openProductionClocks(); }});
    context.dialogs.add({"studioClock", [] { openStudioClock(); }});
    context.windows.add({QStringLiteral("Rundown"), [] { openRundown(); }, QStringLiteral("Show Control")});
    context.windows.add({QStringLiteral("Scheduler"), [] { openScheduler(); }, QStringLiteral("Show Control")});
    context.windows.add(
        {QStringLiteral("Production Clocks"), [] { openProductionClocks(); }, QStringLiteral("Show Control")});
    context.windows.add({QStringLiteral("Studio Clock"), [] { openStudioClock(); }, QStringLiteral("Show Control")});
    if (context.statusWidgets)
        context.statusWidgets->add({"rundown", [&rundown](QWidget* line) { return new RundownStatus(rundown, line); }});
    if (context.statusWidgets)
        context.statusWidgets->add({"productionClocks", [&store = context.engine->store()](QWidget* line) {
                                        return new ClocksStatus(store, line);
                                    }});
    if (context.mainWindowExtensions)
        context.mainWindowExtensions->add({"productionClocks", [&store = context.engine->store()](QMainWindow* window) {
                                               installClocksPanel(window, store);
                                           }});
    if (context.monitorOverlays)
        context.monitorOverlays->add(
            {"rundown", [&rundown, &store = context.engine->store()](QPainter& p, const QRectF& monitor, bool isOutput) {
                 paintRundownOverlay(p, monitor, isOutput, rundown, store);
             }});
    registerShowctlRoutes(context.httpRoutes, rundown, context.engine->store(), scheduler);
}
