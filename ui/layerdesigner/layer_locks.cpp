/*
 * Reads and writes the locked layer positions of one input inside a JSON object shared by all
 * inputs. The load and save functions fetch that object from the store and leave the work to the
 * two functions on plain JSON; a save replaces one member of a copy, so the other inputs' locks
 * survive.
 */
#include "ui/layerdesigner/layer_locks.h"

#include "model/preset_ext.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>

namespace kvn {

std::set<int> readLayerLocks(const Json& layerLocks, const std::string& inputKey)
{
    std::set<int> locked;
    if (!layerLocks.is_object())
        return locked;
    const auto member = layerLocks.find(inputKey);
    if (member == layerLocks.end() || !member->is_array())
        return locked;
    for (const Json& entry : *member) {
        if (!entry.is_number())
            continue;
        const double value = entry.get<double>();
        // The range is tested before the cast, as converting a double outside int is undefined.
        // 2.0 is taken; 2.5 and -1 are not.
        if (value >= 0 && value <= std::numeric_limits<int>::max() && std::floor(value) == value)
            locked.insert(int(value));
    }
    return locked;
}

// An empty set is written as an empty array; the member is not removed.
Json withLayerLocks(const Json& layerLocks, const std::string& inputKey, const std::set<int>& locked)
{
    Json result = layerLocks.is_object() ? layerLocks : Json::object();
    Json positions = Json::array();
    for (int position : locked)
        positions.push_back(position);
    result[inputKey] = std::move(positions);
    return result;
}

std::set<int> loadLayerLocks(const Store& store, const std::string& inputKey)
{
    return readLayerLocks(presetExt(store, kLayerLocksKey), inputKey);
}

void saveLayerLocks(Store& store, const std::string& inputKey, const std::set<int>& locked)
{
    setPresetExt(store, kLayerLocksKey, withLayerLocks(presetExt(store, kLayerLocksKey), inputKey, locked),
                 /*structural*/ true);
}

}  // namespace kvn
