// Module "decklink_sdi": the SDI data in the program. After the DeckLink
// input (70) and output (71) modules, before the SDI windows (73):
//   - the DeckLink capture's hooks fill the input records (input_ingest.h);
//   - the outputs ask the start timecode of their recordings
//     (sdi::recordingTimecodeHook, recording_timecode.h);
//   - the test hook "sdiFeed" plays a camera's timecode (timecode_feed.h);
//   - the stored SDI settings are read, and rebuilt on every settings change;
//   - the production snapshot is refreshed every 40 ms and on a tally change;
//   - the records of inputs the show no longer has go on every store change;
//   - the route "sdi" serves the SDI documents (sdi_route.h).
// The timers and connections belong to the engine and end with it.
#include "app/http_routes.h"
#include "app/module_context.h"
#include "app/module_registry.h"
#include "app/output_probes.h"
#include "app/test_hooks.h"
#include "devices/sdi/data/input_ingest.h"
#include "devices/sdi/data/input_options.h"
#include "devices/sdi/data/production_snapshot.h"
#include "devices/sdi/data/recording_timecode.h"
#include "devices/sdi/data/sdi_route.h"
#include "devices/sdi/data/settings_store.h"
#include "devices/sdi/data/timecode_feed.h"
#include "engine/engine.h"
#include "engine/frame_pacer.h"
#include "engine/tally.h"
#include "model/store.h"

#include <QTimer>

namespace kvn {

namespace {

constexpr int kSnapshotMs = 40;

}  // namespace

KVN_MODULE(72, decklink_sdi)

void kvn_module_init_decklink_sdi(const ModuleContext& context)
{
    Engine* engine = context.engine;
    if (!engine)
        return;
    Store& store = engine->store();
    sdi::installDeviceHooks(std::make_shared<sdi::RecordHooks>());
    if (context.outputProbes)
        context.outputProbes->install(sdi::recordingTimecodeHook, &sdi::recordingTimecode);
    sdi::TimecodeFeed& feed = sdi::processTimecodeFeed(engine);
    context.testHooks.add({"sdiFeed", &sdi::timecodeFeed});
    sdi::loadStoredSettings(store);
    context.httpRoutes.add({"sdi", [engine](const HttpRequest& request) {
                                return sdi::handleHttp(engine->store(), engine->pacer().frameRate(), request);
                            }});

    const auto refresh = [engine] {
        sdi::refreshSnapshot(engine->store(), engine->tally().programmeSet(), engine->tally().previewSet());
    };
    auto* snapshotTimer = new QTimer(engine);
    QObject::connect(snapshotTimer, &QTimer::timeout, engine, refresh);
    snapshotTimer->start(kSnapshotMs);
    QObject::connect(engine, &Engine::tallyChanged, engine, refresh);
    QObject::connect(&store, &Store::settingsChanged, engine, [&store] { sdi::reloadSettings(store); });
    QObject::connect(&store, &Store::changed, engine, [&store, &feed] {
        feed.stopVanished(store);
        sdi::dropVanishedInputs(store);
    });
}

}  // namespace kvn
