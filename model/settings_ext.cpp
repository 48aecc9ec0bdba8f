#include "model/settings_ext.h"

#include "model/store.h"

#include <nlohmann/json.hpp>

namespace kvn {

void setSettingsExt(Store& store, const std::string& key, const Json& value)
{
    store.patchSettings([&](AppSettings& settings) { settings.ext.editObject()[key] = value; });
}

}  // namespace kvn
