/*
 * Swaps the plug-in hooks for lambdas that answer from a fixed list and log into one
 * function-local static record. Installing replaces the hooks and resets the record together. A
 * call first applies its argument and then reports the record as JSON, so the call that installs a
 * host already answers with zero rescans and no editors.
 */
#include "ui/audiomixer/plugin_test_hook.h"

#include "app/audio_plugin_hooks.h"
#include "model/audio_processing.h"
#include "model/json.h"

#include <nlohmann/json.hpp>

namespace kvn {

namespace {

struct ScriptedHost {
    int rescans = 0;
    nlohmann::json editors = nlohmann::json::array();
};

ScriptedHost& scripted()
{
    static ScriptedHost host;
    return host;
}

std::string text(const nlohmann::json& object, const char* key)
{
    const auto found = object.find(key);
    // A missing key or a value that is not a string reads as empty, so an incomplete entry still
    // becomes a plug-in.
    return found != object.end() && found->is_string() ? found->get<std::string>() : std::string();
}

void install(const nlohmann::json& plugins)
{
    std::vector<PluginInfo> list;
    for (const nlohmann::json& entry : plugins)
        if (entry.is_object())
            list.push_back({text(entry, "name"), text(entry, "vendor"), text(entry, "path"), text(entry, "uid"),
                            text(entry, "category")});
    scripted() = ScriptedHost{};
    AudioPluginHooks& hooks = audioPluginHooks();
    hooks.list = [list] { return list; };
    hooks.rescan = [] { ++scripted().rescans; };
    hooks.showEditor = [](const std::string& strip, const PluginSlot& slot) {
        scripted().editors.push_back({{"strip", strip}, {"id", slot.id}, {"uid", slot.uid}});
    };
}

}  // namespace

std::string pluginTestHook(const std::string& arg)
{
    if (arg == "off") {
        audioPluginHooks() = AudioPluginHooks{};
    } else {
        const nlohmann::json parsed = kvn::tryParseJson(arg);
        if (parsed.is_object() && parsed.contains("plugins") && parsed["plugins"].is_array())
            install(parsed["plugins"]);
    }
    // "off" leaves the record alone, so the counts of the last installed host can still be read
    // here.
    return nlohmann::json{{"rescans", scripted().rescans}, {"editors", scripted().editors}}.dump();
}

}  // namespace kvn
