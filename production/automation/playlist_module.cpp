// Module "playlist": the runner on the process engine, its functions
// under "PlayList" and the PlayList window (dialogs "playlist" and
// "playList"). A preset load stops the runner, so that it never
// switches inputs of a show whose running flag reads false.
#include "app/module_context.h"
#include "app/module_registry.h"
#include "engine/engine.h"
#include "engine/main_mix.h"
#include "engine/overlay_channels.h"
#include "engine/running_sources.h"
#include "engine/switcher.h"
#include "model/function_registry.h"
#include "model/presets.h"
#include "production/automation/playlist.h"
#include "production/automation/playlist_window.h"

KVN_MODULE(60, playlist)

void kvn_module_init_playlist(const kvn::ModuleContext& context)
{
    using namespace kvn::automation;
    kvn::Engine* engine = context.engine;
    if (!engine)
        return;
    PlayListRunner& runner = PlayListRunner::install(
        {.store = &engine->store(),
         .resolveInput = [engine](const std::string& reference) -> const kvn::InputState* {
             return engine->resolveInput(reference, false);
         },
         .restart = [engine](const std::string& key) { engine->sources().restart(key); },
         .transition =
             [engine](const std::string& effect, double durationMs, const std::string& key) {
                 engine->switcher().transition(kvn::kMainMix, effect, durationMs, key);
             },
         .overlaysOut = [engine] { engine->overlays().overlayOut(); }});
    QObject::connect(&kvn::Presets::instance(), &kvn::Presets::loaded, &runner, [&runner] { runner.stop(); });
    if (context.functions)
        context.functions->add("PlayList", playListFunctions(runner, engine->store()));
    context.dialogs.add({"playlist", [] { openPlayList(); }});
    context.dialogs.add({"playList", [] { openPlayList(); }});
}
