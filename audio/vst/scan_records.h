#pragma once
// What a scan learns of a VST3 module: its classes, or why it could not be
// described. The scan cache file and the scan child's answer hold these
// records as JSON. Any thread.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace kvn::vst {

// One class of a module; every text may be empty.
struct ClassRecord {
    std::string name;
    std::string vendor;         // the class's, else the factory's
    std::string uid;            // class id text (audio/vst/vst3/class_id.h)
    std::string category;       // "Audio Module Class" for a processor
    std::string subCategories;  // joined with "|": "Fx|Delay"
    std::string version;
    std::string sdkVersion;

    bool operator==(const ClassRecord&) const = default;
};

// How a record was made.
inline constexpr const char* kMethodModuleInfo = "moduleinfo";
inline constexpr const char* kMethodChild = "child";
inline constexpr const char* kMethodInProcess = "inprocess";

struct ModuleRecord {
    std::string path;       // as findModules found it
    std::int64_t mtime = 0; // moduleMtime, seconds since the epoch
    bool ok = false;
    std::string error;      // why the scan failed; empty when ok
    std::string method;     // kMethod...
    std::vector<ClassRecord> classes;  // in the module's order; empty on failure

    bool operator==(const ModuleRecord&) const = default;
};

// {"path", "mtime", "ok", "error", "method", "classes": [{seven keys}]}.
nlohmann::json recordJson(const ModuleRecord& record);
// Keys missing take their defaults; a key of the wrong type, or a value
// that is no object, makes the record unusable (none).
std::optional<ModuleRecord> recordFromJson(const nlohmann::json& value);

// Offered as an audio effect: an "Audio Module Class" whose sub-categories
// contain "Fx" or do not contain "Instrument".
bool isEffectClass(const ClassRecord& record);

}  // namespace kvn::vst
