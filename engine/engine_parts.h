#pragma once
// The engine's components, as the engine owns them: private to the engine's
// own files (engine.cpp and tick.cpp); everyone else reaches a component
// through the engine's accessor and the component's header.
#include "engine/audio_mix.h"
#include "engine/engine.h"
#include "engine/engine_devices.h"
#include "engine/frame_pacer.h"
#include "engine/input_drop_notices.h"
#include "engine/input_list.h"
#include "engine/overlay_channels.h"
#include "engine/render_planner.h"
#include "engine/running_sources.h"
#include "engine/switcher.h"
#include "engine/tally.h"
#include "engine/triggers.h"
#include "engine/view_demand.h"

#include <QString>
#include <memory>

namespace kvn {

class FrameClock;

namespace detail {
// A component built after the one that keeps it: bound now, reached only
// once the engine is complete.
template <class Component>
Component& builtLater(Component& component)
{
    return component;
}
}  // namespace detail

// Declared in the order the components depend on each other; the few that
// call back into a later one (a switch refreshes the tally, which reads the
// runs) hold it through builtLater.
struct Engine::Parts {
    EngineDevices devices;
    Triggers triggers;
    RunningSources sources;
    FramePacer pacer;
    InputDropNotices dropNotices;
    AudioMix audio;
    // A change of the show's sound waiting for the next tick (see onStoreChanged).
    bool mixAtNextTick = false;
    ViewDemand views;
    Switcher switcher;
    OverlayChannels overlays;
    Tally tally;
    RenderPlanner planner;
    InputList inputs;

    Parts(Engine& engine, Store& store, std::unique_ptr<FrameClock> clock)
        : triggers(store, [&engine](const FunctionCall& call, const Caller& caller) { engine.tryExecute(call, caller); }),
          sources(store, devices, triggers, [this] { audio.applyMixConfig(); }),
          pacer(store, devices, sources, std::move(clock), [&engine](double now) { engine.tick(now); }),
          dropNotices(store, devices, sources, pacer),
          audio(store, devices, sources, triggers, pacer, engine.hooks().pluginFactory),
          switcher(store, pacer, sources, triggers, detail::builtLater(tally)),
          overlays(store, pacer, sources, triggers, detail::builtLater(tally)),
          tally(store, switcher, overlays, audio,
                {.tallyChanged = [&engine](const std::string& text) {
                     Q_EMIT engine.tallyChanged(QString::fromStdString(text));
                 },
                 .act = [&engine](const std::string& event, int input, const std::string& value) {
                     Q_EMIT engine.acts(QString::fromStdString(event), input, QString::fromStdString(value));
                 }}),
          planner(store, devices, sources, pacer, switcher, overlays, views, engine.hooks().inputViewHook),
          inputs(store, pacer, sources, switcher, overlays, engine.hooks().titles,
                 [&engine] { Q_EMIT engine.inputsChanged(); })
    {
    }
};

}  // namespace kvn
