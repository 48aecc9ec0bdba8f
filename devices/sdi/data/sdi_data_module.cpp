// Module "decklink_sdi": the SDI data in the program. After the DeckLink
// input (70) and output (71) modules, before the SDI windows (73):
//   - the DeckLink capture's hooks fill the input records (input_ingest.h);
//   - the outputs ask the start timecode of their recordings
//     (sdi::recordingTimecodeHook, recording_timecode.h);
//   - the test hook "sdiFeed" plays a camera's timecode (timecode_feed.h),
//     "sdiOutput" starts an output's record without a card (output_test_hook.h);
//   - the stored SDI settings are read, and rebuilt on every settings change;
//   - the production snapshot is refreshed every 40 ms and on a tally change;
//   - the records of inputs the show no longer has go on every store change;
//   - the fourteen SDI functions of the group "Output" (sdi_functions.h);
//   - the DeckLink outputs' frames carry the SDI data (output_embedding.h);
//   - the route "sdi" serves the SDI documents (sdi_route.h), the devices'
//     documents the DeckLink device thread publishes, the outputs' card
//     figures (decklink::outputCardJson);
//   - the cards of DeckLink inputs ask their CAM REC and timecode badges
//     (the main window's kCardBadges, tile_badges.h);
//   - every 250 ms the data source "SDI Data" is fed when a cell changed
//     (data_source_feed.h).
// The timers and connections belong to the engine and end with it.
#include "app/http_routes.h"
#include "app/main_window_hooks.h"
#include "app/module_context.h"
#include "app/module_registry.h"
#include "app/output_probes.h"
#include "app/test_hooks.h"
#include "devices/decklink/decklink_devices.h"
#include "devices/decklink/decklink_output.h"
#include "devices/sdi/data/data_source_feed.h"
#include "devices/sdi/data/input_ingest.h"
#include "devices/sdi/data/input_options.h"
#include "devices/sdi/data/output_records.h"
#include "devices/sdi/data/output_test_hook.h"
#include "devices/sdi/data/production_snapshot.h"
#include "devices/sdi/data/recording_timecode.h"
#include "devices/sdi/data/sdi_route.h"
#include "devices/sdi/data/sdi_functions.h"
#include "devices/sdi/data/settings_store.h"
#include "devices/sdi/data/tile_badges.h"
#include "devices/sdi/data/timecode_feed.h"
#include "engine/engine.h"
#include "engine/engine_hooks.h"
#include "engine/frame_pacer.h"
#include "engine/tally.h"
#include "model/function_registry.h"
#include "model/store.h"
#include "model/title_hooks.h"
#include "titles/datasources/data_sources.h"
#include "ui/main/card_overlay.h"

#include <QTimer>
#include <memory>
#include <vector>

namespace kvn {

namespace {

constexpr int kSnapshotMs = 40;
constexpr int kDataSourceMs = 250;

bool cardBadges(const Store& store, const std::string& key, InputTileBadges::Info& info)
{
    sdi::TileBadges badges;
    if (!sdi::tileBadges(store, key, badges))
        return false;
    info.camRec = badges.camRec;
    info.recording = badges.recording;
    info.blink = badges.blink;
    info.timecode = std::move(badges.timecode);
    return true;
}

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
    if (context.mainWindowHooks)
        context.mainWindowHooks->install(kCardBadges, [&store](const std::string& key, InputTileBadges::Info& info) {
            return cardBadges(store, key, info);
        });
    sdi::TimecodeFeed& feed = sdi::processTimecodeFeed(engine);
    context.testHooks.add({"sdiFeed", &sdi::timecodeFeed});
    context.testHooks.add({"sdiOutput", &sdi::outputTestHook});
    sdi::loadStoredSettings(store);
    if (context.functions) {
        // Kept for the process, like the engine, and freed with its statics.
        static std::vector<std::unique_ptr<sdi::SdiFunctions>> kept;
        kept.push_back(std::make_unique<sdi::SdiFunctions>(store));
        context.functions->add("Output", sdi::sdiFunctionRegistrations(*kept.back()));
    }
    context.httpRoutes.add({"sdi", [engine](const HttpRequest& request) {
                                return sdi::handleHttp(engine->store(), engine->pacer().frameRate(), request);
                            }});

    sdi::setOutputCardHook([](int index) { return decklink::outputCardJson(index); });
    registerFedSource(sdi::kDataSourceType, [](const DataSource&) {
        FedSourceNote note;
        note.text = "SDI data of the DeckLink inputs and the output timecode, 4 times a second";
        return note;
    });

    const auto refresh = [engine] {
        sdi::refreshSnapshot(engine->store(), engine->tally().programmeSet(), engine->tally().previewSet());
    };
    auto* snapshotTimer = new QTimer(engine);
    QObject::connect(snapshotTimer, &QTimer::timeout, engine, refresh);
    snapshotTimer->start(kSnapshotMs);
    QObject::connect(engine, &Engine::tallyChanged, engine, refresh);
    auto* dataSourceTimer = new QTimer(engine);
    auto dataSource = std::make_shared<sdi::DataSourceFeed>();
    QObject::connect(dataSourceTimer, &QTimer::timeout, engine, [engine, dataSource] {
        dataSource->publish(engine->store(), engine->pacer().frameRate(), engine->hooks().titles.get(kDataSourceFeed));
    });
    dataSourceTimer->start(kDataSourceMs);
    QObject::connect(&store, &Store::settingsChanged, engine, [&store] { sdi::reloadSettings(store); });
    QObject::connect(&store, &Store::changed, engine, [&store, &feed] {
        feed.stopVanished(store);
        sdi::dropVanishedInputs(store);
    });
}

}  // namespace kvn
