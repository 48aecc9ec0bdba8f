// VstDump: the scan's classes and failures and every chain slot with its
// running instance, as one JSON object.
#include "audio/vst/plugin_manager.h"
#include "audio/vst/vst_functions.h"
#include "audio/vst/vst_plugin.h"

#include "app/audio_plugin_hooks.h"
#include "model/audio_processing.h"
#include "model/json.h"
#include "model/production_state.h"
#include "model/store.h"

#include <QWidget>
#include <nlohmann/json.hpp>

namespace kvn::vst {

using nlohmann::json;

// Appends one entry per slot of one owner's chain to `out`, which must already be an array; calls
// for several owners therefore build a single flat list. Keys that depend on a running instance
// are left out when there is none, so a reader has to test for them.
void instancesJson(const PluginManager& manager, const std::string& owner, const std::vector<PluginSlot>& chain,
                   json& out)
{
    for (std::size_t i = 0; i < chain.size(); ++i) {
        const PluginSlot& slot = chain[i];
        // The index counts from 0, while the plug-in functions number slots from 1: index 0 here
        // is plug-in 1 there.
        json entry{{"owner", owner},         {"index", i},
                   {"id", slot.id},          {"name", slot.name},
                   {"enabled", slot.enabled}, {"stateBytes", slot.state.size()}};
        // The local shared_ptr keeps the instance alive while its values are read below.
        const std::shared_ptr<VstPlugin> plugin = manager.findInstance(owner, slot.id);
        entry["running"] = plugin != nullptr;
        if (manager.holds().holds(owner, slot.id, slot.uid))
            entry["held"] = true;
        if (plugin) {
            entry["latency"] = plugin->latency();
            entry["editorOpen"] = plugin->isEditorOpen();
            // Two numbers in braces become a JSON array, so a window of 800 by 600 gives
            // [800,600]. Without a window the key is absent.
            if (const QWidget* window = plugin->editorWindow())
                entry["editorSize"] = {window->width(), window->height()};
            // Made as an array explicitly, so that a plug-in without parameters gives [] and not
            // null.
            json params = json::array();
            for (const ParamInfo& p : plugin->parameters())
                params.push_back({{"id", p.id}, {"title", p.title}, {"value", p.value}, {"display", p.display}});
            entry["params"] = std::move(params);
        }
        out.push_back(std::move(entry));
    }
}

// Gathers the lists one after the other and joins them at the end. Inputs and the owners in the
// audio fx map share the instances list, told apart by their owner key.
std::string dumpJson(const PluginManager& manager, const Store& store)
{
    json available = json::array();
    for (const PluginClass& c : manager.plugins())
        available.push_back(
            {{"name", c.name}, {"vendor", c.vendor}, {"uid", c.uid}, {"path", c.path}, {"category", c.category}});
    json failed = json::array();
    for (const FailedModule& f : manager.failedModules())
        failed.push_back({{"path", f.path}, {"error", f.error}});
    json instances = json::array();
    for (const InputState& input : store.state.inputs)
        instancesJson(manager, input.key, input.audio.plugins, instances);
    for (const auto& [owner, fx] : store.state.audio.fx)
        instancesJson(manager, owner, fx.plugins, instances);
    // The slots of a preset made elsewhere that wait for the user's leave.
    json held = json::array();
    // Walks the finished entries instead of the chains, so it relies on instancesJson writing
    // owner, id and name for every slot. An entry comes up here when the manager gives a non-empty
    // reason, which is a separate question from the entry's own held key.
    for (const json& entry : instances)
        if (const std::string why = manager.heldReason(entry["owner"], entry["id"]); !why.empty())
            held.push_back({{"owner", entry["owner"]}, {"id", entry["id"]}, {"name", entry["name"]}, {"reason", why}});
    // Moves the lists into the document, so anything that reads instances, as the loop above does,
    // has to come first.
    const json document{{"available", std::move(available)},
                        {"failed", std::move(failed)},
                        {"supported", true},
                        {"hostApi", bool(audioPluginHooks().list)},
                        {"scanning", manager.isScanning()},
                        {"instances", std::move(instances)},
                        {"held", std::move(held)}};
    return kvn::dumpJson(document);
}

}  // namespace kvn::vst
