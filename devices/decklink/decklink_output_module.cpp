// Module "decklink_output": DeckLink playout in the program. The output
// functions (group "Output"), the DeckLink provider of the External
// outputs' renderers, the running outputs following the settings and
// stopping at quit, who uses a device, discovery asked for early when an
// External output plays on a DeckLink device, and the harness's view of
// the running outputs:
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
#include "devices/decklink/output_functions.h"
#include "devices/decklink/playout_host.h"
#include "devices/decklink/playout_runner.h"
#include "devices/decklink/sdi_hooks.h"
#include "engine/engine.h"
#include "engine/engine_devices.h"
#include "model/app_settings.h"
#include "model/function_registry.h"
#include "model/settings_ext.h"
#include "model/store.h"

#include <QCoreApplication>
#include <QTimer>
#include <nlohmann/json.hpp>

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
    return provider;
}

}  // namespace

KVN_MODULE(71, decklink_output)

void kvn_module_init_decklink_output(const ModuleContext& context)
{
    Engine* engine = context.engine;
    if (!engine)
        return;
    decklink::setOutputHost(&decklink::programPlayoutHost(*engine));
    if (context.functions)
        context.functions->add("Output", decklink::outputFunctionRegistrations(
                                             [engine] { return engine->devices().compositor(); }));
    Store& store = engine->store();
    QObject::connect(&store, &Store::settingsChanged, engine, [&store] {
        decklink::followOutputSources();
        discoverForExternals(store.settings);
    });
    QTimer::singleShot(0, engine, [&store] { discoverForExternals(store.settings); });
    ExternalRendererRegistry::add(deckLinkRenderer(store));
    decklink::setDeviceUsage(
        [&store](const QString& key) { return decklink::deviceUsageText(key, store.state.inputs); });
    if (QCoreApplication* app = QCoreApplication::instance())
        QObject::connect(app, &QCoreApplication::aboutToQuit, engine, [] { decklink::stopAllOutputs(); });
    context.testHooks.add({"decklink.outputs", &outputsHook});
    context.testHooks.add({"decklink.tenBitWanted", &tenBitHook});
}

}  // namespace kvn
