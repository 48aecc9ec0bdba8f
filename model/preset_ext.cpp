/*
 * Reads copy a member straight out of the store's state; writes go through a store patch instead.
 */
#include "model/preset_ext.h"

#include "model/store.h"

#include <nlohmann/json.hpp>

namespace kvn {

Json presetExt(const Store& store, const std::string& key)
{
    const JsonValue& ext = store.state.ext;
    if (!ext.isObject())
        return nullptr;
    const Json& members = ext.get();
    const auto found = members.find(key);
    // A stored null and an absent key look the same to the caller.
    return found == members.end() ? Json() : *found;
}

void setPresetExt(Store& store, const std::string& key, const Json& value, bool structural)
{
    store.patch([&](ProductionState& show) { show.ext.editObject()[key] = value; }, structural);
}

}  // namespace kvn
