#pragma once
// Per-machine data of modules: one member of the settings' free "ext" object
// per module key.
#include "model/json.h"

#include <string>

namespace kvn {

class Store;

// A copy of member `key` of the settings' `ext`; null when there is none
// (or `ext` is no object). GUI thread.
Json settingsExt(const Store& store, const std::string& key);
// Stores `value` as member `key` of the settings' `ext` (an `ext` that is no
// object becomes one first) through the store's settings patch, so it is
// announced at once and saved with settings.json. GUI thread.
void setSettingsExt(Store& store, const std::string& key, const Json& value);

}  // namespace kvn
