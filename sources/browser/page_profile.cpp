#include "sources/browser/page_profile.h"

#include "app/log.h"
#include "platform/folder_copy.h"
#include "platform/runtime_folder.h"
#include "sources/browser/page_host_launch.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace kvn {

namespace {

std::atomic<int> hostsUsing{0};
std::mutex takingBack;  // one take-back at a time

// The copy's folder: named after the data folder, in the run-time folder
// (usually a tmpfs of the user's own, so that the path a bind of it shows
// inside names nothing of the user's), else the temporary folder.
QString copyFolder()
{
    const QByteArray data = QFile::encodeName(operatorProfileFolder());
    const QString name = QStringLiteral("page-profile-") +
                         QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex().left(12));
    const QString runtime = privateRuntimeFolder();
    return (runtime.isEmpty() ? QDir::tempPath() + QStringLiteral("/kavren-") + QString::number(::geteuid()) + u'-'
                              : runtime + u'/') +
           name;
}

}  // namespace

std::optional<ProfileCopy> profileCopyForHost(uid_t owner, QString* why)
{
    ProfileCopy copy;
    copy.folder = copyFolder();
    const QByteArray path = QFile::encodeName(copy.folder);
    // An earlier host's, or an earlier run's: it holds the newest profile.
    // It is to be the host's id's folder itself, never a link.
    struct stat info {};
    if (::lstat(path.constData(), &info) == 0) {
        if (S_ISDIR(info.st_mode) && info.st_uid == owner && (info.st_mode & 0077) == 0) {
            ++hostsUsing;
            return copy;
        }
        const QString aside = copy.folder + QStringLiteral(".aside-%1").arg(::getpid());
        if (::rename(path.constData(), QFile::encodeName(aside).constData()) != 0) {
            *why = QStringLiteral("Pages from the network need their profile's copy %1, which is not theirs")
                       .arg(copy.folder);
            return std::nullopt;
        }
        logInfo(QStringLiteral("Web Browser: %1 was not the profile's own: put aside as %2").arg(copy.folder, aside));
    }
    if (::mkdir(path.constData(), 0700) != 0 || (owner != ::geteuid() && ::chown(path.constData(), owner, owner) != 0)) {
        *why = QStringLiteral("Pages from the network need a copy of their profile in %1, which could not be made: %2")
                   .arg(copy.folder, QString::fromLocal8Bit(std::strerror(errno)));
        ::rmdir(path.constData());
        return std::nullopt;
    }
    copy.fresh = true;
    ++hostsUsing;
    return copy;
}

void profileHostEnded(const ProfileCopy& copy, bool ran, uid_t owner)
{
    std::lock_guard lock(takingBack);
    if (!ran && copy.fresh)
        QDir(copy.folder).removeRecursively();
    // Copies put aside as another id's (a child of root's id chosen anew).
    const QFileInfo named(copy.folder);
    for (const QString& aside : QDir(named.path()).entryList({named.fileName() + QStringLiteral(".aside-*")},
                                                              QDir::Dirs | QDir::Hidden | QDir::NoSymLinks))
        QDir(named.path() + u'/' + aside).removeRecursively();
    if (--hostsUsing > 0 || !ran)
        return;
    const QString profile = operatorProfileFolder();
    const QByteArray copyPath = QFile::encodeName(copyFolder());
    const QString saving = profile + QStringLiteral(".saving-%1").arg(::getpid());
    const QByteArray savingPath = QFile::encodeName(saving);
    QDir(saving).removeRecursively();
    const int from = ::open(copyPath.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    const bool made = ::mkdir(savingPath.constData(), 0700) == 0 &&
                      (owner == ::geteuid() || ::chown(savingPath.constData(), owner, owner) == 0);
    const int to = made ? ::open(savingPath.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC) : -1;
    int error = from < 0 || to < 0 ? (errno != 0 ? errno : EIO) : 0;
    if (error == 0) {
        FolderCopyLimits limits;
        limits.mostBytes = kMostProfileBytes;
        limits.owner = owner == ::geteuid() ? -1 : (long long)owner;
        error = copyFolderContents(from, to, limits);
    }
    if (from >= 0)
        ::close(from);
    if (to >= 0)
        ::close(to);
    // A host that started on the copy meanwhile may have changed it while it
    // was read: its own end takes it back.
    if (error == 0 && hostsUsing.load() == 0) {
        const QByteArray profilePath = QFile::encodeName(profile);
        if (::renameat2(AT_FDCWD, savingPath.constData(), AT_FDCWD, profilePath.constData(), RENAME_EXCHANGE) != 0 &&
            !(errno == ENOENT && ::rename(savingPath.constData(), profilePath.constData()) == 0))
            error = errno;
    }
    if (error != 0)
        logInfo(QStringLiteral("Web Browser: the profile of pages from the network was not saved into %1 (%2): it "
                               "is kept as it was, and its copy in %3")
                    .arg(profile, QString::fromLocal8Bit(std::strerror(error)), QString::fromLocal8Bit(copyPath)));
    QDir(saving).removeRecursively();
}

}  // namespace kvn
