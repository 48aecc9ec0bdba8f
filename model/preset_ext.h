#pragma once
// Per-show data of modules: one member of the show's free "ext" object per
// module key, saved with the preset.
#include "model/json.h"

#include <string>

namespace kvn {

class Store;

// A copy of member `key` of the show's `ext`; null when `ext` is no object
// or has no such member. GUI thread.
Json presetExt(const Store& store, const std::string& key);

// Stores `value` as member `key` of the show's `ext` (an `ext` that is no
// object becomes one first) through one store patch with `structural`
// passed on. GUI thread.
void setPresetExt(Store& store, const std::string& key, const Json& value, bool structural);

}  // namespace kvn
