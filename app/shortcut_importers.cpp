/*
 * Holds the process-wide importers and finds the first one whose ending a path has.
 */
#include "app/shortcut_importers.h"

#include "model/control_settings.h"

namespace kvn {

ShortcutImporterRegistry& shortcutImporters()
{
    static ShortcutImporterRegistry importers;
    return importers;
}

const ShortcutImporter* shortcutImporterFor(const QString& path)
{
    // The dot is part of the comparison: for the ending "config", "x.CONFIG" matches and "xconfig"
    // does not.
    for (const ShortcutImporter& importer : shortcutImporters())
        for (const QString& suffix : importer.suffixes)
            if (path.endsWith(u'.' + suffix, Qt::CaseInsensitive))
                return &importer;
    return nullptr;
}

}  // namespace kvn
