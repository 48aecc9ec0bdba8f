/*
 * Keeps a mutex-guarded map, shared by the whole process, of the stamp each title file had when
 * its import failed. A caller takes stampOf() before reading, asks failedUnchanged() with it and
 * hands the same stamp to noteImport(). A file that changes during the read then no longer matches
 * and is tried again.
 */
#include "titles/failed_imports.h"

#include <QFileInfo>
#include <map>
#include <mutex>

namespace kvn::titles {

namespace {

struct FailedImports {
    std::mutex lock;
    std::map<QString, FileStamp> files;  // by absolute path
};

FailedImports& failedImports()
{
    static FailedImports failed;
    return failed;
}

}  // namespace

FileStamp stampOf(const QString& absolutePath)
{
    const QFileInfo info(absolutePath);
    // A missing file gets the default stamp, so a failure noted for it holds until a file appears
    // there.
    return info.exists() ? FileStamp{info.lastModified().toMSecsSinceEpoch(), info.size()} : FileStamp{};
}

bool failedUnchanged(const QString& absolutePath, const FileStamp& stamp)
{
    FailedImports& failed = failedImports();
    std::lock_guard lock(failed.lock);
    const auto it = failed.files.find(absolutePath);
    return it != failed.files.end() && it->second == stamp;
}

void noteImport(const QString& absolutePath, const FileStamp& stamp, bool ok)
{
    FailedImports& failed = failedImports();
    std::lock_guard lock(failed.lock);
    if (ok)
        failed.files.erase(absolutePath);
    else
        failed.files[absolutePath] = stamp;
}

}  // namespace kvn::titles
