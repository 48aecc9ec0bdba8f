#pragma once
// What the settings pages take of a JSON file a user imports, as pure steps
// over the parsed document (read beside the GUI thread; the pages apply
// what they return). Any thread.
#include "model/app_settings.h"
#include "model/json.h"

#include <optional>
#include <string>
#include <vector>

namespace kvn {

struct Activator;

// The Settings window's Import of a JSON document over `working`, the
// edited copy: the window's sections and the lists stored at once
// ("shortcuts", "activators", "scripts"), sealed secrets opened as
// settings.json's are. None for a document that is not an object (nothing
// to take); a member of the wrong type throws std::exception with the text
// the window shows.
struct SettingsImport {
    AppSettings working;
    std::vector<std::string> lists;  // the live lists the file held as arrays
};
std::optional<SettingsImport> readSettingsImport(const Json& document, AppSettings working);

// The activators of a file's array (or its "activators" member), each with
// a new id; nothing when there is no such array. Elements without a text
// "event" are left out.
std::optional<std::vector<Activator>> activatorsFromDocument(const Json& document);

}  // namespace kvn
