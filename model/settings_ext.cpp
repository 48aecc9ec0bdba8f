#include "model/settings_ext.h"

#include "model/store.h"

#include <nlohmann/json.hpp>

namespace kvn {

void setSettingsExt(const std::string& key, const Json& value)
{
    Store::instance().patchSettings([&](AppSettings& settings) { settings.ext.editObject()[key] = value; });
}

}  // namespace kvn
