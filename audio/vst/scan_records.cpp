/*
 * Converts module records to JSON and back, and decides which classes count as effects. Reading is
 * strict about types: the helpers report a mismatch as false or none, and the first one gives up
 * the whole record, so a caller gets no half-read result. Writing and reading use the same key
 * names, which have to be changed together.
 */
#include "audio/vst/scan_records.h"

#include <nlohmann/json.hpp>

namespace kvn::vst {

namespace {
using nlohmann::json;

// Reads `key` of `object` into `out` when present; false when present
// with another type.
template <class T>
bool readKey(const json& object, const char* key, T& out)
{
    const auto it = object.find(key);
    if (it == object.end())
        return true;
    // The type is tested before get because get throws on a text mismatch and silently converts
    // between numbers and booleans: true would otherwise be read as the integer 1, and 2.7 as 2.
    if constexpr (std::is_same_v<T, std::string>) {
        if (!it->is_string())
            return false;
    } else if constexpr (std::is_same_v<T, bool>) {
        if (!it->is_boolean())
            return false;
    } else {
        if (!it->is_number_integer())
            return false;
    }
    out = it->get<T>();
    return true;
}

std::optional<ClassRecord> classFromJson(const json& value)
{
    if (!value.is_object())
        return std::nullopt;
    ClassRecord c;
    // The chain stops at the first key of a wrong type; the partly filled class is then dropped.
    const bool read = readKey(value, "name", c.name) && readKey(value, "vendor", c.vendor) &&
                      readKey(value, "uid", c.uid) && readKey(value, "category", c.category) &&
                      readKey(value, "subCategories", c.subCategories) && readKey(value, "version", c.version) &&
                      readKey(value, "sdkVersion", c.sdkVersion);
    return read ? std::optional(c) : std::nullopt;
}
}  // namespace

nlohmann::json recordJson(const ModuleRecord& record)
{
    // Made an array explicitly so that a module without classes is written as [] and not as null.
    json classes = json::array();
    for (const ClassRecord& c : record.classes)
        classes.push_back({{"name", c.name},
                           {"vendor", c.vendor},
                           {"uid", c.uid},
                           {"category", c.category},
                           {"subCategories", c.subCategories},
                           {"version", c.version},
                           {"sdkVersion", c.sdkVersion}});
    return {{"path", record.path}, {"mtime", record.mtime}, {"ok", record.ok},
            {"error", record.error}, {"method", record.method}, {"classes", std::move(classes)}};
}

std::optional<ModuleRecord> recordFromJson(const nlohmann::json& value)
{
    if (!value.is_object())
        return std::nullopt;
    ModuleRecord r;
    if (!readKey(value, "path", r.path) || !readKey(value, "mtime", r.mtime) || !readKey(value, "ok", r.ok) ||
        !readKey(value, "error", r.error) || !readKey(value, "method", r.method))
        return std::nullopt;
    const auto classes = value.find("classes");
    if (classes != value.end() && classes->is_array()) {
        for (const json& element : *classes) {
            std::optional<ClassRecord> c = classFromJson(element);
            // One unusable class refuses the whole record, so a module is not shown with part of
            // its classes.
            if (!c)
                return std::nullopt;
            r.classes.push_back(std::move(*c));
        }
    }
    return r;
}

bool isEffectClass(const ClassRecord& record)
{
    if (record.category != "Audio Module Class")
        return false;
    // "Fx" wins over "Instrument": "Fx|Instrument" and an empty text both count as effects, while
    // "Instrument|Synth" does not. The search is for a substring and is case-sensitive.
    return record.subCategories.find("Fx") != std::string::npos ||
           record.subCategories.find("Instrument") == std::string::npos;
}

}  // namespace kvn::vst
