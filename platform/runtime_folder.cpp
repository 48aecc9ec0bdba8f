/*
 * Hands the folder chosen by rundir::runtimeFolder to Qt code as a QString and logs, once per run,
 * a usual path that was passed over.
 */
#include "platform/runtime_folder.h"

#include "platform/runtime_dir/runtime_dir.h"

#include <QFile>
#include <QtGlobal>
#include <mutex>
#include <set>
#include <string>

namespace kvn {

namespace {

// Each passed-over folder is named once a run, not at every use.
void notePassedOver(const rundir::RuntimeFolder& folder)
{
    static std::mutex mutex;
    static std::set<std::string> noted;
    std::lock_guard lock(mutex);
    // The key is the pair of paths, so a different replacement for the same usual path is logged
    // again.
    if (!noted.insert(folder.passedOver + '\n' + folder.path).second)
        return;
    if (folder.path.empty())
        qWarning("Run-time folder: %s belongs to another user or is open to others, and no private folder "
                 "could be made",
                 folder.passedOver.c_str());
    else
        qWarning("Run-time folder: %s belongs to another user or is open to others: using %s instead",
                 folder.passedOver.c_str(), folder.path.c_str());
}

}  // namespace

QString privateRuntimeFolder()
{
    // Looked up afresh at each call, so a usual folder deleted meanwhile is made again.
    const rundir::RuntimeFolder folder = rundir::runtimeFolder();
    if (!folder.passedOver.empty())
        notePassedOver(folder);
    return QFile::decodeName(QByteArray::fromStdString(folder.path));
}

QString liveLanFolder()
{
    // The empty case must stay empty: appending to it would name /livelan at the root.
    const QString folder = privateRuntimeFolder();
    return folder.isEmpty() ? QString() : folder + QStringLiteral("/livelan");
}

}  // namespace kvn
