#include "platform/runtime_folder.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace kvn {

namespace {
// A real directory of ours, closed to everybody else.
bool isPrivateFolder(const QByteArray& path)
{
    struct stat st {};
    if (lstat(path.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid())
        return false;
    if ((st.st_mode & 0777) != 0700 && chmod(path.constData(), 0700) != 0)
        return false;
    return true;
}
}  // namespace

QString privateRuntimeFolder()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    const QString folder = runtime.isEmpty()
                               ? QDir::tempPath() + QStringLiteral("/kavren-%1").arg(getuid())
                               : runtime + QStringLiteral("/kavren");
    const QByteArray path = QFile::encodeName(folder);
    if (mkdir(path.constData(), 0700) != 0 && errno != EEXIST)
        return {};
    return isPrivateFolder(path) ? folder : QString();
}

QString liveLanFolder()
{
    const QString folder = privateRuntimeFolder();
    return folder.isEmpty() ? QString() : folder + QStringLiteral("/livelan");
}

}  // namespace kvn
