/*
 * Reads and replaces single members of the settings' `ext` by key, through the store.
 */
#include "model/settings_ext.h"

#include "model/store.h"

#include <nlohmann/json.hpp>

namespace kvn {

Json settingsExt(const Store& store, const std::string& key)
{
    const Json& ext = store.settings.ext.object();
    const auto it = ext.find(key);
    return it == ext.end() ? Json() : *it;
}

void setSettingsExt(Store& store, const std::string& key, const Json& value)
{
    // A null `value` is stored, not erased; settingsExt then reads it as if absent.
    store.patchSettings([&](AppSettings& settings) { settings.ext.editObject()[key] = value; });
}

}  // namespace kvn
