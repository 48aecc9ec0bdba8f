/*
 * Works out where the program keeps its data, documents and resources, afresh on each call. The
 * data folder depends on an override shared behind a mutex, so a path fetched before the override
 * is set can differ from a later one.
 */
#include "model/folders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <mutex>

namespace kvn {

namespace {
std::mutex overrideMutex;
QString overrideFolder;

QString makePath(const QString& path)
{
    QDir().mkpath(path);
    return path;
}
}  // namespace

void setDataFolderOverride(const QString& folder)
{
    std::lock_guard lock(overrideMutex);
    overrideFolder = folder;
}

QString dataFolder()
{
    {
        std::lock_guard lock(overrideMutex);
        // An empty override counts as none: setting an empty folder brings the default back.
        if (!overrideFolder.isEmpty())
            return makePath(overrideFolder);
    }
    const QString appData = qEnvironmentVariable("APPDATA");
    // A variable that is set but empty counts as unset, or the path would become "/Kavren" at the
    // root.
    if (!appData.isEmpty())
        return makePath(appData + "/Kavren");
    return makePath(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/Kavren");
}

QString documentsFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

QString resourcesFolder()
{
    const QString installed = QCoreApplication::applicationDirPath() + "/resources";
    if (QFileInfo(installed + "/web").isDir())
        return installed;
    return QStringLiteral(KVN_DEV_RESOURCES);
}

}  // namespace kvn
