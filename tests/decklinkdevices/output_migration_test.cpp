// The old DeckLink output list moved into the External slots: which slot
// each entry takes, what the slot and its Output get, the latency kept or
// taken, entries dropped or skipped, and the list gone.
#include "devices/decklink/output_migration.h"
#include "model/app_settings.h"
#include "model/settings_ext.h"
#include "model/store.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace kvn::decklink::test {
namespace {

using nlohmann::json;

// Writes the settings in their old form, with `extra` merged beside the list. Only an object is
// merged, since update() throws on other JSON types.
void oldList(Store& store, const json& outputs, json extra = json::object())
{
    json deckLink = {{"outputs", outputs}};
    if (extra.is_object())
        deckLink.update(extra);
    setSettingsExt(store, "decklink", deckLink);
}

// The entries are placed in list order. Slot 0 is kept for an entry showing "Output": Camera 1
// comes first and slot 0 is free, yet it takes slot 1, and pid:2 then gets slot 0. MultiView 2
// takes slot 2, as a renderer whose device is "None" counts as free. The disabled entry and the
// one without a device use no slot, so pid:5 fails only because slot 3 is busy.
TEST(OutputMigration, EntriesTakeFreeSlots)
{
    Store store;
    store.settings.external.outputs[2].renderer = true;
    store.settings.external.outputs[2].device = "None";  // free: no device
    store.settings.external.outputs[3].renderer = true;
    store.settings.external.outputs[3].device = "decklink:pid:9";  // busy
    oldList(store, json::array({
        {{"device", "pid:1"}, {"source", "Input:Camera 1"}, {"keying", "External"}, {"connection", "Auto"},
         {"latency", "Normal"}, {"audio", "BusA"}},
        {{"device", "pid:2"}, {"source", "Output"}, {"keying", "Internal"}, {"connection", "SDI"}},
        {{"device", "pid:3"}, {"source", "MultiView 2"}},
        {{"device", "pid:4"}, {"source", "MultiView 1"}, {"enabled", false}},
        {{"device", ""}, {"source", "Output"}},
        {{"device", "pid:5"}, {"source", "Output"}},  // no slot left
    }));
    migrateOutputs(store);
    const std::vector<ExternalOutput>& slots = store.settings.external.outputs;
    // How the old words translate: keying External becomes "Straight", Internal becomes "Internal
    // Key", and none given becomes "None". The connection Auto, or none, becomes "Default", while
    // SDI stays. Without an audio entry the slot gets the Master. The device gains the prefix
    // "decklink:".
    const struct {
        std::size_t slot;
        const char* device;
        const char* port;
        const char* audio;
        const char* alpha;
    } placed[] = {
        {1, "decklink:pid:1", "Default", "BusA", "Straight"},
        {0, "decklink:pid:2", "SDI", "Master", "Internal Key"},
        {2, "decklink:pid:3", "Default", "Master", "None"},
    };
    for (const auto& p : placed) {
        SCOPED_TRACE(p.slot);
        EXPECT_TRUE(slots[p.slot].renderer);
        EXPECT_EQ(slots[p.slot].device, p.device);
        EXPECT_EQ(slots[p.slot].port, p.port);
        EXPECT_EQ(slots[p.slot].audioChannels, p.audio);
        EXPECT_EQ(slots[p.slot].alpha, p.alpha);
        EXPECT_TRUE(slots[p.slot].useDisplay);
    }
    EXPECT_EQ(slots[3].device, "decklink:pid:9") << "a busy slot keeps its device";
    // The source loses its "Input:" prefix, and the multiview name below its space.
    EXPECT_EQ(store.settings.outputs.slots[1].source, "Camera 1");
    EXPECT_EQ(store.settings.outputs.slots[2].source, "MultiView2");
    // A fresh Store gives the defaults to compare with, so the test does not repeat them.
    const Store untouched;
    EXPECT_EQ(store.settings.outputs.slots[0].source, untouched.settings.outputs.slots[0].source)
        << "Output 1 shows the programme: untouched";
    const json deckLink = settingsExt(store, "decklink");
    EXPECT_FALSE(deckLink.contains("outputs")) << "the list goes";
    EXPECT_EQ(deckLink["latency"], "Normal") << "the first entry's latency";

    const AppSettings after = store.settings;
    // With the list gone there is nothing left to move, so slots changed by hand since are not
    // overwritten at the next start.
    migrateOutputs(store);
    EXPECT_EQ(store.settings, after) << "a second start changes nothing";
}

TEST(OutputMigration, LatencyKeptAndTheProgrammeBesideABusyFirstSlot)
{
    // With slot 0 busy the programme goes to slot 1. That slot's source then has to be written as
    // "Output", unlike slot 0, whose source is left alone. The disabled pid:1 takes no slot, and
    // its "Low" gives way to the "Lowest" already stored.
    Store store;
    store.settings.external.outputs[0].renderer = true;
    store.settings.external.outputs[0].device = "decklink:pid:8";
    oldList(store, json::array({{{"device", "pid:1"}, {"source", "Output"}, {"enabled", false}, {"latency", "Low"}},
                                {{"device", "pid:2"}, {"source", "Output"}}}),
            {{"latency", "Lowest"}});
    migrateOutputs(store);
    EXPECT_EQ(store.settings.external.outputs[1].device, "decklink:pid:2");
    EXPECT_EQ(store.settings.outputs.slots[1].source, "Output") << "External 2 shows the programme";
    EXPECT_EQ(settingsExt(store, "decklink")["latency"], "Lowest") << "an existing latency is not overwritten";

    Store taken;
    oldList(taken, json::array({{{"device", "pid:1"}, {"latency", "Low"}, {"enabled", false}}}));
    migrateOutputs(taken);
    // The whole object is compared, so a leftover key from the old list would show here.
    EXPECT_EQ(settingsExt(taken, "decklink"), json({{"latency", "Low"}}))
        << "a disabled first entry still gives the latency; the list goes";
    const Store untouched;
    EXPECT_EQ(taken.settings.external, untouched.settings.external);
}

}  // namespace
}  // namespace kvn::decklink::test
