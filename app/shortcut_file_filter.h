#pragma once
// What the shortcut imports ask of the importers: the open-file filter that
// offers every importer's files beside the program's own, and the importer
// of a path, both over a registry the caller hands in (the program's, or a
// test's own). GUI thread.
#include <QString>

namespace kvn {

class ShortcutImporterRegistry;
struct ShortcutImporter;

// "All Shortcut Files (*.json *.<each ending>);;<base>;;<each label>;;All Files (*)".
QString shortcutFileFilter(const ShortcutImporterRegistry& importers, const QString& base);
// The first importer of `importers` with an ending the path has, any case; null when none.
const ShortcutImporter* shortcutImporterFor(const ShortcutImporterRegistry& importers, const QString& path);
// What a worker may read `path` through: a registry holding only the importer
// claiming it, bound to the show (ShortcutImporter::forWorker), or none.
ShortcutImporterRegistry importerForWorker(const ShortcutImporterRegistry& importers, const QString& path);

}  // namespace kvn
