// Module "replaypanel" (58): the Instant Replay controller docked in the main
// window's Replay page (hook kReplayPanel), the mini controller after the
// primary Replay input's card (hook kCardCompanion), whether it records for
// the quit question (hook kReplayRecording), and the question before a show
// opened from a file records again.
#include "app/main_window_hooks.h"
#include "app/module_context.h"
#include "app/module_registry.h"
#include "model/presets.h"
#include "replay/replay_engine.h"
#include "replay/ui/recording_resume.h"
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
    hooks->install(kvn::kReplayRecording, [] { return kvn::ReplayEngine::instance().isRecording(); });
    kvn::askBeforeResumingRecording(kvn::Presets::instance(), kvn::ReplayEngine::instance());
}
