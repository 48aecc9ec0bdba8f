// The running engine as the control API reaches it.
#include "remote/control_api.h"

#include "app/fly_worker_hooks.h"
#include "engine/audio_mix.h"
#include "engine/engine.h"
#include "engine/engine_devices.h"
#include "engine/frame_pacer.h"
#include "engine/running_sources.h"
#include "engine/tally.h"
#include "engine/view_demand.h"
#include "model/production_state.h"
#include "model/store.h"
#include "render/compositor.h"
#include "sources/source.h"

namespace kvn {

// Every lambda here holds a reference to the engine or its store rather than a copy, so `engine`
// must outlive the returned backend and whatever copies of it are kept. `show`, `settings` and
// `writeSetters` hand out references into the live store, which follow later changes.
net::ApiBackend controlApiBackend(Engine& engine)
{
    Store& store = engine.store();
    return {
        .execute = [&engine](const FunctionCall& call, const Caller& source) { return engine.execute(call, source); },
        .show = [&store]() -> const ProductionState& { return store.state; },
        .settings = [&store]() -> const AppSettings& { return store.settings; },
        .writeSetters = [&store]() -> const WriteSetters& { return store.writeSetters; },
        .tally = [&engine] { return engine.tally().tallyString(); },
        .activators = [&engine]() -> net::ActivatorReader {
            // The published activators are fetched once, when the reader is made, and kept in
            // `values`. Lookups through one reader thus use one set; later values need a new
            // reader.
            return [values = engine.tally().publishedActivators()](const std::string& name, int index) {
                return values->value(name, index);
            };
        },
        .subscribe =
            [&engine](QObject* receiver, net::TallyListener onTally, net::ActsListener onActs) {
                // `receiver` is the context of both connections: Qt drops them when it is
                // destroyed and, if it lives in another thread, queues the calls to that thread.
                QObject::connect(&engine, &Engine::tallyChanged, receiver, std::move(onTally));
                QObject::connect(&engine, &Engine::acts, receiver, std::move(onActs));
            },
        .serial = [&store] { return store.serial(); },
        .watch =
            [&store](QObject* receiver, std::function<void()> changed, std::function<void()> settingsChanged) {
                // `changed` serves two signals and so is copied, while `settingsChanged` has one
                // use and may be moved. A save report counts as a change like any other.
                QObject::connect(&store, &Store::changed, receiver, changed);
                QObject::connect(&store.saveReports, &SaveReports::changed, receiver, changed);
                QObject::connect(&store, &Store::settingsChanged, receiver, std::move(settingsChanged));
            },
        .meters = {.input =
                       [&engine](const std::string& key) -> net::MeterLevels {
                           const StereoLevel level = engine.audioMix().inputLevel(key);
                           return {level.left, level.right};
                       },
                   .bus =
                       [&engine](AudioBusId bus) -> net::MeterLevels {
                           const StereoLevel level = engine.audioMix().busLevels(bus);
                           return {level.left, level.right};
                       }},
        .tickMeters = [&engine]() -> net::MeterReader {
            // Both readers share this one tick's levels, so inputs and buses read through them
            // belong together, unlike `meters`, which asks the mix anew on each call. The levels
            // live as long as either reader does.
            const std::shared_ptr<const TickLevels> levels = engine.audioMix().tickLevels();
            return {.input =
                        [levels](const std::string& key) -> net::MeterLevels {
                            const StereoLevel level = levels->input(key);
                            return {level.left, level.right};
                        },
                    .bus = [levels](AudioBusId bus) -> net::MeterLevels {
                        const StereoLevel level = levels->bus(bus);
                        return {level.left, level.right};
                    }};
        },
        .compositor = [&engine]() -> Compositor* {
            // The GPU context has to be current before the compositor is used; when that fails the
            // caller gets null.
            return engine.devices().makeGpuCurrent() ? engine.devices().compositor() : nullptr;
        },
        .inputKey = [&engine](const std::string& reference) -> std::optional<std::string> {
            // The key is returned as a copy, so the answer does not depend on how long the input
            // exists.
            const InputState* input = engine.resolveInput(reference, false);
            return input ? std::optional<std::string>(input->key) : std::nullopt;
        },
        .multiviewUsers =
            [&engine](int delta) {
                // Only the sign of `delta` counts: 2 adds one user just as 1 does, and 0 removes
                // one.
                if (delta > 0)
                    engine.views().addExternalMultiviewUser();
                else
                    engine.views().removeExternalMultiviewUser();
            },
        .genlockInput = [&engine] { return engine.pacer().genlockInput(); },
        .genlockLocked = [&engine] { return engine.pacer().genlockLocked(); },
        .fillKey = [&engine](const std::string& key, SourceStatus& out) {
            // False without touching `out` when no source is found for the key.
            Source* source = engine.sources().sourceFor(key);
            return source && source->statusDetail(out);
        },
        .flyWorkerStatus = [] { return flyWorkerStatus(); },
        .saveFailures = [&store] { return store.saveReports.failures(); },
    };
}

}  // namespace kvn
