/*
 * Builds the file dialog's filter from the importers' endings and labels, and picks the importer
 * whose ending a path has. For a worker it copies that importer into a registry of its own.
 */
#include "app/shortcut_file_filter.h"

#include "app/shortcut_importers.h"

namespace kvn {

QString shortcutFileFilter(const ShortcutImporterRegistry& importers, const QString& base)
{
    // With base "B (*.json)" and one importer of ending "a" and label "X (*.a)", the result is
    // "All Shortcut Files (*.json *.a);;B (*.json);;X (*.a);;All Files (*)".
    QString all = QStringLiteral("All Shortcut Files (*.json");
    QString labels;
    for (const ShortcutImporter& importer : importers) {
        for (const QString& suffix : importer.suffixes)
            all += QStringLiteral(" *.") + suffix;
        labels += QStringLiteral(";;") + importer.label;
    }
    return all + QStringLiteral(");;") + base + labels + QStringLiteral(";;All Files (*)");
}

const ShortcutImporter* shortcutImporterFor(const ShortcutImporterRegistry& importers, const QString& path)
{
    for (const ShortcutImporter& importer : importers)
        for (const QString& suffix : importer.suffixes)
            if (path.endsWith(u'.' + suffix, Qt::CaseInsensitive))
                return &importer;
    return nullptr;
}

ShortcutImporterRegistry importerForWorker(const ShortcutImporterRegistry& importers, const QString& path)
{
    ShortcutImporterRegistry claimed;
    if (const ShortcutImporter* importer = shortcutImporterFor(importers, path)) {
        // A copy, so that binding leaves the registered importer as it was; forWorker runs here,
        // on the caller's thread.
        ShortcutImporter bound = *importer;
        if (bound.forWorker)
            bound.import = bound.forWorker();
        claimed.add(std::move(bound));
    }
    return claimed;
}

}  // namespace kvn
