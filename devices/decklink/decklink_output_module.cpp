// Module "decklink_output": DeckLink playout and genlock in the program.
// The output functions and "SetGenlockInput" (group "Output"), the
// DeckLink provider of the External outputs' renderers, the running outputs
// following the settings and stopping at quit, the genlock choice restored
// after start-up and every preset load and released when its input goes,
// the input menu items of genlock, the old output list moved into the
// External slots on the first turn, who uses a device, discovery asked for
// early when an External output plays on a DeckLink device, and the
// harness's view of the running outputs:
//   "decklink.outputs"    "" -> [{"index", "device", "mode", "status", "frames",
//                         "dropped", "late", "packets", "renderToCardMs",
//                         "synchronous", "preroll", "view"}]
//   "decklink.tenBitWanted"  "on" -> SDI hooks that want 10-bit frames (in
//                         place of the SDI data module's), "off" -> none
#include "app/external_renderers.h"
#include "app/module_context.h"
#include "app/module_registry.h"
#include "app/test_hooks.h"
#include "devices/decklink/decklink_devices.h"
#include "devices/decklink/decklink_output.h"
#include "devices/decklink/decklink_outputs.h"
#include "devices/decklink/genlock.h"
#include "devices/decklink/output_functions.h"
#include "devices/decklink/output_migration.h"
#include "devices/decklink/playout_host.h"
#include "devices/decklink/playout_runner.h"
#include "devices/decklink/sdi_hooks.h"
#include "engine/engine.h"
#include "engine/engine_devices.h"
#include "model/app_settings.h"
#include "model/function_registry.h"
#include "model/presets.h"
#include "model/store.h"
#include "sources/input_menu_registry.h"

#include <QCoreApplication>
#include <QTimer>
#include <nlohmann/json.hpp>

#include <mutex>

namespace kvn {

namespace {

bool claimsDevice(const std::string& id) { return id.size() >= 9 && id.rfind("decklink:", 0) == 0; }

std::string outputsHook(const std::string&)
{
    Json list = Json::array();
    for (const int n : decklink::runningOutputs()) {
        const decklink::Runner& runner = *decklink::runningOutput(n);
        list.push_back(Json{{"index", n},
                            {"device", runner.config().device},
                            {"mode", runner.modeName().toStdString()},
                            {"status", decklink::outputStatusText(n)},
                            {"frames", runner.frames()},
                            {"dropped", runner.dropped()},
                            {"late", runner.late()},
                            {"repeated", runner.repeated()},
                            {"troubleShare", runner.recentTroubleShare()},
                            {"health", decklink::healthName(decklink::playoutHealth(runner))},
                            {"packets", runner.packets()},
                            {"renderToCardMs", runner.renderToCardMs()},
                            {"synchronous", runner.synchronous()},
                            {"preroll", runner.prerollCount()},
                            {"view", runner.view().text()}});
    }
    return list.dump();
}

struct TenBitHooks : sdi::DeviceHooks {
    bool tenBitWanted() override { return true; }
};

std::string tenBitHook(const std::string& arg)
{
    sdi::installDeviceHooks(arg == "on" ? std::make_shared<TenBitHooks>() : nullptr);
    return "ok";
}

// The first start of a DeckLink External needs the device list: asked for
// as soon as a slot plays on a DeckLink device, without waiting for it.
void discoverForExternals(const AppSettings& settings)
{
    for (const ExternalOutput& slot : settings.external.outputs)
        if (slot.renderer && claimsDevice(slot.device)) {
            decklink::requestStart();
            return;
        }
}

// Who uses each device, as the GUI thread last saw it: the device status
// document asks from any thread (the SDI route's).
struct UsageCache {
    std::mutex mutex;
    decklink::DeviceUsers users;

    void refresh(const Store& store)
    {
        decklink::DeviceUsers now = decklink::deviceUsers(store.state.inputs);
        std::lock_guard lock(mutex);
        users = std::move(now);
    }
    QString text(const QString& key)
    {
        std::lock_guard lock(mutex);
        return decklink::deviceUsageText(key, users);
    }
};

UsageCache& usageCache()
{
    static UsageCache* const cache = new UsageCache;  // read by threads that may outlive statics
    return *cache;
}

ExternalRendererProvider deckLinkRenderer(Store& store)
{
    ExternalRendererProvider provider;
    provider.name = "DeckLink";
    provider.list = &decklink::rendererDevices;
    provider.claims = &claimsDevice;
    provider.start = [&store](int output, const ExternalOutput& slot, std::string& error) {
        QString text;
        if (decklink::startOutput(output, decklink::outCfgFromExternal(output, slot, store.settings), &text))
            return true;
        error = text.toStdString();
        return false;
    };
    provider.stop = &decklink::stopOutput;
    provider.status = &decklink::outputStatusText;
    provider.health = &decklink::outputHealth;
    return provider;
}

}  // namespace

KVN_MODULE(71, decklink_output)

void kvn_module_init_decklink_output(const ModuleContext& context)
{
    Engine* engine = context.engine;
    if (!engine)
        return;
    Store& store = engine->store();
    decklink::setOutputHost(&decklink::programPlayoutHost(*engine));
    if (context.functions) {
        context.functions->add("Output", decklink::outputFunctionRegistrations(
                                             [engine] { return engine->devices().compositor(); }));
        context.functions->add("Output", decklink::genlockFunctionRegistrations());
    }
    QObject::connect(&store, &Store::settingsChanged, engine, [&store] {
        decklink::followOutputSources();
        discoverForExternals(store.settings);
    });
    ExternalRendererRegistry::add(deckLinkRenderer(store));
    decklink::setDeviceUsage([](const QString& key) { return usageCache().text(key); });
    decklink::setOutputsChanged([&store] { usageCache().refresh(store); });
    QObject::connect(&Presets::instance(), &Presets::loaded, engine, [engine] { decklink::restoreGenlock(*engine); });
    QObject::connect(&store, &Store::changed, engine, [engine, &store] {
        decklink::releaseMissingGenlock(*engine);
        usageCache().refresh(store);
    });
    // The first turn: the show's genlock choice, then the old output list.
    QTimer::singleShot(0, engine, [engine, &store] {
        decklink::restoreGenlock(*engine);
        decklink::migrateOutputs(store);
        usageCache().refresh(store);
        discoverForExternals(store.settings);
    });
    if (QCoreApplication* app = QCoreApplication::instance())
        QObject::connect(app, &QCoreApplication::aboutToQuit, engine, [] { decklink::stopAllOutputs(); });
    if (context.inputMenus)
        decklink::addGenlockMenuItems(*context.inputMenus, *engine);
    context.testHooks.add({"decklink.outputs", &outputsHook});
    context.testHooks.add({"decklink.tenBitWanted", &tenBitHook});
}

}  // namespace kvn
