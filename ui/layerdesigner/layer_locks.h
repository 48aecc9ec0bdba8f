#pragma once
// The locked layers of each input, kept with the show in ext "layerLocks":
// an object from input key to the ascending array of locked layer positions
// (0-based). A value of another shape reads as no locks and is replaced by
// an object when written.
#include "model/json.h"

#include <set>
#include <string>

namespace kvn {

class Store;

inline constexpr const char* kLayerLocksKey = "layerLocks";

// The whole non-negative numbers of the input's array; anything else is passed over.
std::set<int> readLayerLocks(const Json& layerLocks, const std::string& inputKey);
// `layerLocks` (an object, else a new one) with the input's member set to `locked`.
Json withLayerLocks(const Json& layerLocks, const std::string& inputKey, const std::set<int>& locked);

// The same through the store's ext; the write is a structural patch.
std::set<int> loadLayerLocks(const Store& store, const std::string& inputKey);
void saveLayerLocks(Store& store, const std::string& inputKey, const std::set<int>& locked);

}  // namespace kvn
