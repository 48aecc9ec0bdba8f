#pragma once
// One rule per vendor setting that has a counterpart in our machine
// settings: how the file's value text becomes our field and back. The
// settings import applies them; the export rewrites only what differs.
#include "interop/user_config.h"

#include <functional>
#include <string_view>
#include <utility>
#include <vector>

namespace kvn {
struct AppSettings;
}

namespace kvn::vmixio {

struct Rule {
    const char* name;  // the vendor setting, case-sensitive
    std::function<QString(const AppSettings&)> exportValue;
    std::function<void(AppSettings&, const QString& value, const SettingMap& map)> importValue;
    // Only the compound settings (XML values) merge into the file's own text.
    std::function<QString(const AppSettings&, const QString& fileValue)> mergeValue;
    // Compound settings: whether a value is well-formed; one that is not
    // leaves the settings as they were, and the import says so.
    std::function<bool(const QString& value)> readable;
};

// In table order; rules that write the same field run in this order.
const std::vector<Rule>& rules();

using CodePair = std::pair<std::string_view, std::string_view>;
extern const std::vector<CodePair> languageCodes;  // vendor code, our language
extern const std::vector<CodePair> priorityCodes;  // Windows priority class, our name

}  // namespace kvn::vmixio
