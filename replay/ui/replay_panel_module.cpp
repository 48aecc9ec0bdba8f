// Module "replaypanel" (58): the Instant Replay controller docked in the main
// window's Replay page (hook kReplayPanel) and the mini controller after
// the primary Replay input's card (hook kCardCompanion).
#include "app/main_window_hooks.h"
#include "app/module_context.h"
#include "app/module_registry.h"
#include "replay/replay_engine.h"
#include "replay/ui/replay_mini.h"
#include "replay/ui/replay_panel.h"
#include "replay/ui/replay_windows.h"

KVN_MODULE(58, replaypanel)

void kvn_module_init_replaypanel(const kvn::ModuleContext& context)
{
    kvn::Engine* engine = context.engine;
    kvn::MainWindowHooks* hooks = context.mainWindowHooks;
    if (!engine || !hooks)
        return;
    kvn::setReplayWindowsEngine(engine);
    hooks->install(kvn::kReplayPanel, [](QWidget* parent) -> QWidget* { return kvn::makeReplayPanel(parent); });
    hooks->install(kvn::kCardCompanion, [engine](const std::string& key, QWidget* parent) {
        return kvn::replayMiniFactory(*engine, kvn::ReplayEngine::instance(), key, parent);
    });
}
