#pragma once
// Readers of other programs' shortcut files, which the shortcut imports of
// the Settings window and the Shortcut Templates dialog offer beside the
// program's own JSON files. Filled on the GUI thread at start-up (module
// inits) and read afterwards on the same thread.
#include "model/registry.h"

#include <QString>

#include <functional>
#include <string>
#include <vector>

namespace kvn {

struct Shortcut;

struct ShortcutImporter {
    std::string name;                     // the file dialog's filter, "Other Shortcuts (*.oth *.xml)"
    std::vector<std::string> extensions;  // file name endings without the dot
    // Reads the file at `path`; may fill `templateName`. Throws a
    // std::exception whose text the user reads when the file is not one.
    std::function<std::vector<Shortcut>(const std::string& path, std::string& templateName)> read;
};

// In registration order, which is the order importers are tried in.
class ShortcutImporterRegistry : public Registry<ShortcutImporter> {};

// The process-wide importers, created on first use.
ShortcutImporterRegistry& shortcutImporters();

// "All Shortcut Files (*.json *.<each ending>);;<base>;;<each filter>;;All Files (*)".
QString shortcutFileFilter(const ShortcutImporterRegistry& importers, const QString& base);

// The first importer with an ending that `path` ends with after a dot,
// letter case ignored; null when none claims it.
const ShortcutImporter* importerForPath(const ShortcutImporterRegistry& importers, const QString& path);

}  // namespace kvn
