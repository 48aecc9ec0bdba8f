/*
 * Carries the SDI settings between the live record and the "decklink" object in the store. Changes
 * are first built in a local record, then swapped in under settingsMutex, and the output clock is
 * re-jammed only after that mutex is released. A patch starts from the live values, whereas a
 * reload starts from the defaults. The settings and outputs mutexes are taken one after the other,
 * not nested.
 */
#include "devices/sdi/data/settings_store.h"
#include "devices/sdi/data/output_clock.h"
#include "devices/sdi/data/output_records.h"
#include "devices/sdi/data/sdi_settings.h"
#include "model/settings_ext.h"

#include <nlohmann/json.hpp>

namespace kvn::sdi {

namespace {

constexpr const char* kDeckLink = "decklink";
constexpr const char* kSdi = "sdi";

// The stored "sdi", or none when "decklink" is no object or has none.
const Json* storedSdi(const Json& deckLink)
{
    if (!deckLink.is_object())
        return nullptr;
    const auto it = deckLink.find(kSdi);
    return it == deckLink.end() ? nullptr : &*it;
}

bool clockChanged(const SdiSettings& a, const SdiSettings& b)
{
    // Other fields, tcInput among them, take effect without restarting the clock.
    return a.tcMode != b.tcMode || a.tcStart != b.tcStart;
}

// Replaces the live record; true when the clock must restart.
bool replaceLive(const SdiSettings& fresh)
{
    const std::lock_guard lock(settingsMutex);
    // Comparing before the assignment and under the same lock means the answer belongs to exactly
    // the record being replaced.
    const bool jam = clockChanged(settings, fresh);
    settings = fresh;
    return jam;
}

}  // namespace

void loadStoredSettings(const Store& store)
{
    const Json deckLink = settingsExt(store, kDeckLink);
    // The pointer refers into the local deckLink, which therefore has to outlive its use.
    if (const Json* sdi = storedSdi(deckLink)) {
        const std::lock_guard lock(settingsMutex);
        readSettings(*sdi, settings);
    }
}

void applySettings(Store& store, const Json& patch)
{
    SdiSettings next = settingsCopy();
    readSettings(patch, next);
    // The live record is replaced before it is stored, so a reload set off by the store finds
    // equal clock fields and does not jam a second time.
    if (replaceLive(next))
        jamClock();
    Json deckLink = settingsExt(store, kDeckLink);
    if (!deckLink.is_object())
        deckLink = Json::object();
    deckLink[kSdi] = writeSettings(next);
    setSettingsExt(store, kDeckLink, deckLink);
    const std::lock_guard lock(outputsMutex);
    for (auto& [index, record] : outputs)
        record.teletextEncoder.page = next.teletextPage;
}

void reloadSettings(const Store& store)
{
    const Json deckLink = settingsExt(store, kDeckLink);
    const Json* sdi = storedSdi(deckLink);
    if (!sdi)
        return;
    SdiSettings fresh;
    readSettings(*sdi, fresh);
    if (replaceLive(fresh))
        jamClock();
}

}  // namespace kvn::sdi
