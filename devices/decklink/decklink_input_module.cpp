// Module "decklink_input": DeckLink capture in the program. The source of
// the "DeckLink" input type, the DeckLink provider of the camera device
// registry (what the Camera page and the Replace Source tool offer of the
// cards, and the inputs they make), with the registry's notices passed on
// to those pages, and the harness's view of the registry:
//   "decklink.registry"  "" -> {"started", "pending", "busy", "enumerated",
//                        "available", "olderDriver", "hung", "generation",
//                        "documentsPending", "documentReads", "version",
//                        "keys"}; "requestStart" -> the eager discovery,
//                        then the same; "status" -> {"status"};
//                        "device:<key>" -> the device's published
//                        description (or {}), a new read asked for.
#include "app/camera_device_providers.h"
#include "app/module_context.h"
#include "app/module_registry.h"
#include "app/test_hooks.h"
#include "devices/decklink/camera_provider.h"
#include "devices/decklink/decklink_devices.h"
#include "devices/decklink/decklink_source.h"
#include "devices/decklink/device_documents.h"
#include "devices/decklink/device_registry.h"
#include "engine/engine.h"
#include "engine/frame_pacer.h"
#include "model/json.h"
#include "model/input_state.h"
#include "model/store.h"
#include "sources/source_registry.h"

#include <QCoreApplication>
#include <nlohmann/json.hpp>

#include <map>

namespace kvn {

namespace {

std::string registryHook(const std::string& arg)
{
    using decklink::programRegistry;
    if (arg == "status")
        return dumpJson(Json{{"status", decklink::driverStatusText().toStdString()}});
    if (arg.rfind("device:", 0) == 0) {
        const std::optional<decklink::DeviceInfo> device = decklink::findDevice(QString::fromStdString(arg.substr(7)));
        decklink::requestDocuments();
        return device ? dumpJson(decklink::publishedDescription(*device)) : "{}";
    }
    if (arg == "requestStart")
        decklink::requestStart();
    const decklink::DeviceRegistry::State state = programRegistry().state();
    Json keys = Json::array();
    for (const QString& key : state.keys)
        keys.push_back(key.toStdString());
    return dumpJson(Json{{"started", state.started},     {"pending", state.requestPending},
                         {"busy", state.busy},           {"enumerated", state.enumerated},
                         {"available", state.available}, {"olderDriver", state.olderDriver},
                         {"hung", state.hung},           {"generation", state.generation},
                         {"documentsPending", state.documentsPending}, {"documentReads", state.documentReads},
                         {"version", state.version.toStdString()}, {"keys", keys}});
}

// GUI thread: the in-use texts of the provider's lines as last listed. The
// documents are read again every 250 ms while someone polls them; the
// pages list again only when a text changed.
bool inUseTextsChanged()
{
    static std::map<QString, QString> listed;
    std::map<QString, QString> now;
    for (const decklink::DeviceInfo& device : decklink::devices(false))
        now[device.key] = decklink::publishedState(device.key);
    if (now == listed)
        return false;
    listed = std::move(now);
    return true;
}

}  // namespace

KVN_MODULE(70, decklink_input)

void kvn_module_init_decklink_input(const ModuleContext& context)
{
    Engine* engine = context.engine;
    const auto production = [engine] {
        decklink::ProductionFormat format;
        if (engine) {
            format.outputSize = engine->store().settings.display.outputSize;
            format.frameRateText = engine->store().settings.display.frameRate;
            format.frameRate = engine->pacer().frameRate();
        }
        return format;
    };
    if (context.sources)
        context.sources->add("DeckLink", [production](const InputState& input) {
            return makeDeckLinkSource(input, decklink::CaptureEnvironment::program(production));
        });
    CameraDeviceRegistry::add(decklink::deckLinkProvider(production));
    if (QCoreApplication* app = QCoreApplication::instance()) {
        // A new list, a stalled driver or new in-use texts: the Camera page and Replace Source list again.
        decklink::devicesChanged(app, [] {
            inUseTextsChanged();
            CameraDeviceRegistry::devicesChanged();
        });
        decklink::documentsChanged(app, [] {
            if (inUseTextsChanged())
                CameraDeviceRegistry::devicesChanged();
        });
    }
    context.testHooks.add({"decklink.registry", registryHook});
}

}  // namespace kvn
