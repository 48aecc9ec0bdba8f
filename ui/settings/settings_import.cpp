/*
 * Reduces a parsed document to the parts an import may change. One function copies the wanted keys
 * into a smaller document and reads that over the caller's settings, so other keys have no effect;
 * the other builds activators from an array. Both only return values and store nothing.
 */
#include "ui/settings/settings_import.h"

#include "model/control_settings.h"
#include "model/settings_file.h"
#include "model/uuid.h"
#include "ui/settings/window_sections.h"

#include <nlohmann/json.hpp>

namespace kvn {

namespace {
// The lists a JSON import stores at once.
const char* const kLiveLists[] = {"shortcuts", "activators", "scripts"};
}  // namespace

std::optional<SettingsImport> readSettingsImport(const Json& document, AppSettings working)
{
    if (!document.is_object())
        return std::nullopt;
    Json picked = Json::object();
    const auto pick = [&](const std::string& key) {
        // A null member counts as absent and is not passed on.
        const auto it = document.find(key);
        if (it != document.end() && !it->is_null())
            picked[key] = *it;
    };
    for (const std::string& key : windowSectionKeys())
        pick(key);
    SettingsImport out;
    for (const char* key : kLiveLists) {
        pick(key);
        if (picked.contains(key) && picked[key].is_array())
            out.lists.emplace_back(key);
    }
    readSealedSettingsDocument(picked, working);
    out.working = std::move(working);
    return out;
}

std::optional<std::vector<Activator>> activatorsFromDocument(const Json& document)
{
    const Json* list = &document;
    // An object must hold the array under "activators"; a bare array is used as it is.
    if (document.is_object()) {
        const auto member = document.find("activators");
        list = member == document.end() ? nullptr : &*member;
    }
    if (!list || !list->is_array())
        return std::nullopt;
    std::vector<Activator> out;
    for (const Json& element : *list) {
        if (!element.is_object() || !element.contains("event") || !element["event"].is_string())
            continue;
        Activator activator;
        // Set before reading, as the type for an element that names none.
        activator.type = "Off";
        from_json(element, activator);
        // Set after reading, so an id from the file cannot clash with a stored one.
        activator.id = makeUuid();
        out.push_back(activator);
    }
    return out;
}

}  // namespace kvn
