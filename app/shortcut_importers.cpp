#include "app/shortcut_importers.h"

#include "model/control_settings.h"

namespace kvn {

ShortcutImporterRegistry& shortcutImporters()
{
    static ShortcutImporterRegistry registry;
    return registry;
}

QString shortcutFileFilter(const ShortcutImporterRegistry& importers, const QString& base)
{
    QString all = QStringLiteral("All Shortcut Files (*.json");
    QString own;
    for (const ShortcutImporter& importer : importers) {
        for (const std::string& ending : importer.extensions)
            all += QStringLiteral(" *.") + QString::fromStdString(ending);
        own += QStringLiteral(";;") + QString::fromStdString(importer.name);
    }
    return all + QStringLiteral(");;") + base + own + QStringLiteral(";;All Files (*)");
}

const ShortcutImporter* importerForPath(const ShortcutImporterRegistry& importers, const QString& path)
{
    for (const ShortcutImporter& importer : importers)
        for (const std::string& ending : importer.extensions)
            if (path.endsWith(QLatin1Char('.') + QString::fromStdString(ending), Qt::CaseInsensitive))
                return &importer;
    return nullptr;
}

}  // namespace kvn
