#include "app/qt_settings_files.h"

#include "model/bounded_file.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <cstdio>

namespace kvn {

QStringList setAsideQtSettingsThatAreNoFiles()
{
    // Where QSettings keeps the organisation's files on Linux: its folder of
    // "<application>.conf" files, and "<organisation>.conf" beside it.
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    const QString organisation = QCoreApplication::organizationName();
    QStringList candidates{config + u'/' + organisation + QStringLiteral(".conf")};
    const QDir folder(config + u'/' + organisation);
    for (const QString& name : folder.entryList({QStringLiteral("*.conf")}, QDir::AllEntries | QDir::System | QDir::Hidden))
        candidates << folder.filePath(name);
    QStringList moved;
    for (const QString& path : candidates) {
        const QFileInfo info(path);
        if ((!info.exists() && !info.isSymLink()) || isPlainFile(path))
            continue;
        const QString aside = path + QStringLiteral(".bad");
        if (std::rename(QFile::encodeName(path).constData(), QFile::encodeName(aside).constData()) == 0) {
            qWarning("Qt settings: %s is not a file; kept as %s", qPrintable(path), qPrintable(aside));
            moved << path;
        } else {
            qWarning("Qt settings: %s is not a file and could not be moved aside", qPrintable(path));
        }
    }
    return moved;
}

}  // namespace kvn
