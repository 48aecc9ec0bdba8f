/*
 * Rebuilds the old output list as External slots on a copy of the settings, then writes the copy
 * back in one patch and the extension object in a second step. Removing the list from that object
 * is what makes a later call return early.
 */
#include "devices/decklink/output_migration.h"

#include "devices/decklink/decklink_outputs.h"
#include "model/app_settings.h"
#include "model/settings_ext.h"
#include "model/store.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace kvn::decklink {

namespace {

// A slot whose renderer is off counts as free even if it names a device, which is then
// overwritten.
bool freeSlot(const ExternalOutput& slot) { return !slot.renderer || slot.device.empty() || slot.device == "None"; }

// The old keying names as the External slots name them.
std::string alphaOf(const std::string& keying)
{
    if (keying == "External")
        return "Straight";
    if (keying == "Internal")
        return "Internal Key";
    return keying;
}

}  // namespace

void migrateOutputs(Store& store)
{
    Json deckLink = settingsExt(store, "decklink");
    const std::vector<OutCfg> old = oldOutputs(deckLink);
    if (old.empty())
        return;
    AppSettings copy = store.settings;
    if (!deckLink.is_object())
        deckLink = Json::object();
    // A latency already stored wins; otherwise the first entry gives it, even if that entry is
    // disabled.
    if (!deckLink.contains("latency"))
        deckLink["latency"] = old.front().latency;
    std::vector<ExternalOutput>& slots = copy.external.outputs;
    for (const OutCfg& entry : old) {
        if (!entry.enabled || entry.device.empty())
            continue;
        const std::string source = entry.source.rfind("Input:", 0) == 0 ? entry.source.substr(6) : entry.source;
        const std::size_t last = std::min(kDeckLinkExternals, slots.size());
        // The programme tries index 0 first and moves on if it is taken; other sources never get
        // index 0. A slot filled in an earlier pass is no longer free, so two entries cannot share
        // one.
        std::size_t i = source == "Output" ? 0 : 1;
        while (i < last && !freeSlot(slots[i]))
            ++i;
        if (i >= last)
            continue;  // no free slot: the entry is dropped
        ExternalOutput& slot = slots[i];
        slot.renderer = true;
        slot.device = "decklink:" + entry.device;
        slot.port = entry.connection == "Auto" ? "Default" : entry.connection;
        slot.audioChannels = entry.audio;
        slot.alpha = alphaOf(entry.keying);
        slot.useDisplay = true;
        // External 1 plays the programme: Output 1 is left as it is.
        if (i >= 1 && i < copy.outputs.slots.size())
            copy.outputs.slots[i].source = source == "MultiView 2" ? "MultiView2" : source;
    }
    deckLink.erase("outputs");
    // Only these two parts are assigned, so the patch leaves the other settings alone.
    store.patchSettings([&copy](AppSettings& settings) {
        settings.external = copy.external;
        settings.outputs.slots = copy.outputs.slots;
    });
    setSettingsExt(store, "decklink", deckLink);
}

}  // namespace kvn::decklink
