#pragma once
// Shortcut files of other kinds: modules register an importer at start-up,
// and the Settings window's Shortcuts page and the shortcut editor offer
// their labels as file-dialog filters and call the one whose endings match.
// GUI thread.
#include "model/registry.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <string>
#include <vector>

namespace kvn {

struct Shortcut;

struct ShortcutImporter {
    QStringList suffixes;  // file name endings without the dot, any case
    QString label;         // its file-dialog filter, "Name (*.a *.b)"
    // The file's shortcuts; `name` (may be null) gets the file's display
    // name. A failure throws a std::exception whose text is shown.
    using Import = std::function<std::vector<Shortcut>(const QString& path, QString* name)>;
    Import import;
    // GUI thread, may be empty: `import` bound to what it needs of the show
    // as it is now, so that a worker can run it; empty when `import` reads
    // only the file.
    std::function<Import()> forWorker;
};

inline std::string registryName(const ShortcutImporter& importer) { return importer.label.toStdString(); }

// In registration order, which is the order of the filters and of matching.
class ShortcutImporterRegistry : public Registry<ShortcutImporter, OnDuplicate::KeepAll> {};
// The process-wide importers, created on first use.
ShortcutImporterRegistry& shortcutImporters();

// The first importer with an ending the path has ("x.CONFIG" is "config"), or null.
const ShortcutImporter* shortcutImporterFor(const QString& path);

}  // namespace kvn
