// Module "presenter": the Scoreboard registrations in their order (the
// source factory, functions, the controller's dialog and window entry, the
// Add Input page, the Input Settings tab, the card menu item, the web
// route, quick-edit reading, the held clock's test hook), the
// Teleprompter's (prompt_register.h), the hidden picture measurements
// (presenter_diagnostics.h), then the parameter supply and the sources of
// the inputs a preset already holds.
#include "app/http_routes.h"
#include "app/input_pages.h"
#include "app/input_settings_tabs.h"
#include "app/main_window_hooks.h"
#include "app/module_context.h"
#include "app/module_registry.h"
#include "app/test_hooks.h"
#include "app/window_list.h"
#include "engine/engine.h"
#include "engine/running_sources.h"
#include "model/folders.h"
#include "model/function_registry.h"
#include "model/input_state.h"
#include "model/presets.h"
#include "model/store.h"
#include "production/presenter/presenter_route.h"
#include "production/presenter/presenter.h"
#include "production/presenter/presenter_diagnostics.h"
#include "production/presenter/prompt_model.h"
#include "production/presenter/prompt_register.h"
#include "production/presenter/prompt_scroll.h"
#include "production/presenter/score_access.h"
#include "production/presenter/score_clocks.h"
#include "production/presenter/score_functions.h"
#include "production/presenter/score_held_clock.h"
#include "production/presenter/score_pages.h"
#include "production/presenter/score_route.h"
#include "production/presenter/score_source.h"
#include "production/presenter/score_window.h"
#include "sources/input_menu_registry.h"
#include "sources/source_registry.h"
#include "ui/main/quick_edit.h"


#include <algorithm>
#include <memory>
#include <vector>

KVN_MODULE(86, presenter)

namespace kvn::presenter {

namespace {

const char* const kGroup = "Scoreboard";

bool isScoreboard(const InputState& input) { return input.type == kScoreboardType; }

// The order of the tests matters: presence comes before the dereference, and the object check
// before get() is asked whether it is empty.
bool needsDefaults(const InputState& input)
{
    if (input.type != kScoreboardType && input.type != kTeleprompterType)
        return false;
    return !input.source.params || !input.source.params->isObject() || input.source.params->get().empty();
}

// Built afresh for each request. The params are handed to the boards before the clock state is
// asked for, so names, points and clock in one reading rest on the same record.
ScoreboardReading readingOf(Scoreboards& boards, const std::string& key)
{
    const ScoreParams params = scoreParamsFor(boards.store(), key);
    boards.syncScoreRt(key, params);
    const ClockState clocks = boards.clockState(key);
    return {.homeName = QString::fromStdString(params.home.name),
            .awayName = QString::fromStdString(params.away.name),
            .homePoints = pointsText(params, true),
            .awayPoints = pointsText(params, false),
            .period = params.period,
            .periods = params.periods,
            .clockMs = clocks.clockMs,
            .clockRunning = clocks.running};
}

}  // namespace

bool ensureDefaults(Store& store)
{
    // A first pass without patching: when no input lacks a record the store stays untouched. That
    // matters because the module calls this from Store::changed; once the records are filled, the
    // next call finds nothing and returns false, which ends the cycle.
    std::vector<std::string> keys;
    for (const InputState& input : store.state.inputs)
        if (needsDefaults(input))
            keys.push_back(input.key);
    if (keys.empty())
        return false;
    // Both default records are built once, before the patch, and assigned to as many inputs as
    // need them.
    const JsonValue scoreboard(scoreParamsJson(defaultScoreParams("Basketball")));
    const JsonValue prompter(prompterParamsJson(newPrompterParams()));
    store.patch(
        [&](ProductionState& show) {
            // The inputs are tested again inside the patch, so a record is written only where the
            // key was collected above and the params are still lacking. An input that already has
            // a filled record is never overwritten.
            for (InputState& input : show.inputs)
                if (needsDefaults(input) && std::find(keys.begin(), keys.end(), input.key) != keys.end())
                    input.source.params = input.type == kScoreboardType ? scoreboard : prompter;
        },
        false);
    return true;
}

}  // namespace kvn::presenter

// The order carries meaning: the boards come first because most registrations capture them, the
// source factory is added before any source is reloaded, and the defaults are filled in before
// that reload. Registries given as pointers are tested one by one, so a context without some of
// them still gets the rest.
void kvn_module_init_presenter(const kvn::ModuleContext& context)
{
    using namespace kvn;
    using namespace kvn::presenter;
    Engine* engine = context.engine;
    if (!engine)
        return;  // everything here acts on the engine's show
    Store& store = engine->store();
    auto* boards = new Scoreboards(store, [] { Presets::instance().writeLastInBackground(); }, engine);
    // The factory keeps a plain pointer to the boards and dereferences it for each new source, so
    // the boards must live as long as this registration can be called. The same holds for the
    // other lambdas here that capture them.
    if (context.sources)
        context.sources->add(std::string(kScoreboardType),
                             [boards, host = context.engineHost](const InputState& input) {
                                 return makeScoreboardSource(input, host, *boards);
                             });
    // The process-wide pointer is set here and cleared again when the boards are destroyed, so it
    // does not outlast them.
    setProcessScoreboards(boards);
    QObject::connect(boards, &QObject::destroyed, [] { setProcessScoreboards(nullptr); });
    if (context.functions)
        context.functions->add(kGroup, scoreboardRegistrations(*boards));
    context.testHooks.add({"presenter.scoreClock", [](const std::string& arg) { return scoreClockHook(arg); }});
    // The dialog and the window entry share this opener, which names no input; the card menu item
    // further down passes the key of its own card instead.
    auto open = [engine, boards] { openScoreController(*engine, *boards, {}); };
    context.dialogs.add({"scoreboard", open});
    context.windows.add({QStringLiteral("Scoreboard Controller"), open, QStringLiteral("Presenter")});
    context.inputPages.add({.title = QStringLiteral("Scoreboard"),
                            .icon = QStringLiteral("swap"),
                            .page = [](InputPageMaker& result) { return scoreboardInputPage(result); },
                            .inAddMenu = true,
                            .after = {}});
    // isScoreboard limits the tab to Scoreboard inputs, and the key given to build says which
    // input the tab edits.
    if (context.inputSettingsTabs)
        context.inputSettingsTabs->add({.title = QStringLiteral("Scoreboard"),
                                        .appliesTo = isScoreboard,
                                        .build = [engine, boards](const std::string& key) {
                                            return scoreboardSettingsTab(*engine, *boards, key);
                                        }});
    if (context.inputMenus)
        context.inputMenus->add({.title = QStringLiteral("Scoreboard Controller"),
                                 .appliesTo = isScoreboard,
                                 .action = [engine, boards](const std::string& key) {
                                     openScoreController(*engine, *boards, key);
                                 },
                                 .buildMenu = {}});
    // The route is called long after this function has returned, so its environment lives in a
    // shared pointer held by the lambda; copies of that lambda use the same one. Calls from the
    // page run with the WebPage origin, and the error text goes back through the pointer the route
    // passes in.
    auto env = std::make_shared<ScoreRouteEnv>(ScoreRouteEnv{
        .boards = *boards,
        .execute = [engine](const FunctionCall& call, std::string* error) {
            return engine->tryExecute(call, Caller{.origin = CallOrigin::WebPage}, error);
        },
        .page = webFolderPage("scoreboard.html", "Scoreboard - Kavren")});
    context.httpRoutes.add(
        {"scoreboard", [env](const HttpRequest& request) { return scoreboardRoute(*env, request); }});
    // The hook stores a function, not a reading, so each request sees the current points and
    // clock.
    if (context.mainWindowHooks)
        context.mainWindowHooks->install(kScoreboardReading,
                                         [boards](const std::string& key) { return readingOf(*boards, key); });
    registerPrompter(context, *new Prompters(store, engine));
    if (context.functions)
        context.functions->add("Teleprompter", presenterDiagnosticRegistrations());  // hidden: never listed
    // With the engine as context object, Qt drops this connection when the engine is destroyed.
    // The lambda holds the store by reference, so the store has to outlive the connection.
    QObject::connect(&store, &Store::changed, engine, [&store] { ensureDefaults(store); });
    // Run once directly, because inputs that are already in the store need not cause a change
    // signal.
    ensureDefaults(store);
    // The keys are copied first, so the reload loop does not walk the store's own list while
    // sources are being replaced.
    std::vector<std::string> keys;
    for (const InputState& input : store.state.inputs)
        if (input.type == kScoreboardType || input.type == kTeleprompterType)
            keys.push_back(input.key);
    // Reloading comes last: by now the Scoreboard factory is registered and the missing records
    // are filled, so a source made here starts from a full one.
    for (const std::string& key : keys)
        engine->sources().reloadSource(key);
}
