#include "app/qt_settings_files.h"

#include "model/bounded_file.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace kvn {

QStringList setAsideQtSettingsThatAreNoFiles()
{
    // Where QSettings keeps the organisation's files on Linux: its folder of
    // "<application>.conf" and ".ini" files, "<organisation>.conf" and
    // ".ini" beside it, and the ".lock" file a save makes beside each; and
    // Qt's own "QtProject.conf", which its file dialogs read.
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    const QString organisation = config + u'/' + QCoreApplication::organizationName();
    QStringList candidates;
    for (const QString& base : {organisation, config + QStringLiteral("/QtProject")})
        for (const QString& suffix : {QStringLiteral(".conf"), QStringLiteral(".ini")})
            candidates << base + suffix << base + suffix + QStringLiteral(".lock");
    const QDir folder(organisation);
    for (const QString& name : folder.entryList({QStringLiteral("*.conf"), QStringLiteral("*.ini"), QStringLiteral("*.lock")},
                                                QDir::AllEntries | QDir::System | QDir::Hidden))
        candidates << folder.filePath(name);
    QStringList moved;
    for (const QString& path : candidates) {
        const QFileInfo info(path);
        if ((!info.exists() && !info.isSymLink()) || isPlainFile(path))
            continue;
        const QString aside = setAsideAsBad(path);
        if (!aside.isEmpty()) {
            qWarning("Qt settings: %s is not a file; kept as %s", qPrintable(path), qPrintable(aside));
            moved << path;
        } else {
            qWarning("Qt settings: %s is not a file and could not be moved aside", qPrintable(path));
        }
    }
    return moved;
}

}  // namespace kvn
