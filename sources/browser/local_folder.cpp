/*
 * Judges a folder and the files below it by open descriptors, so that each check concerns the very
 * object that is later read. LocalFolder::open walks to the folder, checks its owner and mode,
 * asks the kernel for its real path and passes the descriptor on to the new object, which closes
 * it when destroyed. The constructor works out once which places are private and what host name
 * stands for the folder. openFile relies on both and starts from the held descriptor. Failures
 * come back as null or -1 with the reason in `why`, which is written without a null check.
 */
#include "sources/browser/local_folder.h"

#include "model/chosen_folders.h"

#include <QCryptographicHash>
#include <algorithm>
#include <QStringList>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <linux/openat2.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/xattr.h>
#include <string_view>
#include <unistd.h>
#include <utility>
#include <vector>

namespace kvn {

namespace {

// Whether the group is this user's own: named after the user, with no
// members of its own, and not widened by an access list on the folder.
bool ownPrivateGroup(int fd, gid_t gid)
{
    // With a null buffer of size 0, fgetxattr returns only the attribute's length. Above 0 means
    // an access list exists; -1, as when the folder has none, passes.
    if (gid != getegid() || fgetxattr(fd, "system.posix_acl_access", nullptr, 0) > 0)
        return false;
    // Each lookup keeps its strings in its own half of the buffer, 8192 bytes, because pw_name
    // must still be valid when it is compared with gr_name. An entry too long for its half fails
    // the lookup, and the group then counts as shared.
    std::vector<char> buffer(16384);
    passwd user{};
    passwd* userFound = nullptr;
    group grp{};
    group* groupFound = nullptr;
    if (getpwuid_r(geteuid(), &user, buffer.data(), buffer.size() / 2, &userFound) != 0 || !userFound)
        return false;
    if (getgrgid_r(gid, &grp, buffer.data() + buffer.size() / 2, buffer.size() / 2, &groupFound) != 0 || !groupFound)
        return false;
    return std::string_view(grp.gr_name) == user.pw_name && (!grp.gr_mem || !grp.gr_mem[0]);
}

// Whether an account other than this user (or the system's) may change
// what the open folder holds: its owner, its group or everyone.
bool othersMayWrite(int fd, const struct stat& st)
{
    // An owner can change the mode at will, so a foreign owner is refused even where the mode now
    // denies writing.
    if (st.st_uid != geteuid() && st.st_uid != 0)
        return true;
    // The sticky bit makes no difference: a folder with mode 1777 is refused here.
    if (st.st_mode & S_IWOTH)
        return true;
    // Mode 0755 never asks about the group; 0775 passes only if the group is the user's own.
    return (st.st_mode & S_IWGRP) && !ownPrivateGroup(fd, st.st_gid);
}

QString errorText(int error)
{
    // Linux reports ENOTDIR, not ELOOP, for a link opened with both O_DIRECTORY and O_NOFOLLOW,
    // which is why the ENOTDIR text below names both a link and a file.
    if (error == ELOOP || error == EMLINK)
        return QStringLiteral("it is a link");
    if (error == ENOTDIR)
        return QStringLiteral("a link or a file stands where a folder is named");
    return QString::fromLocal8Bit(strerror(error));
}

QString fdPath(int fd)
{
    char buffer[4096];
    const QByteArray link = "/proc/self/fd/" + QByteArray::number(fd);
    const ssize_t n = readlink(link.constData(), buffer, sizeof buffer);
    // readlink cuts a long target silently, so a result that fills the whole buffer may be
    // incomplete and counts as a failure.
    if (n <= 0 || n >= static_cast<ssize_t>(sizeof buffer))
        return {};
    return QString::fromLocal8Bit(buffer, static_cast<int>(n));
}

// `path` (absolute) opened as a folder with no link followed at any step:
// openat2's own rule, or one name at a time where the kernel lacks it.
int openFolderWithoutLinks(const QByteArray& path)
{
    open_how how{};
    how.flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
    how.resolve = RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
    const long fd = ::syscall(SYS_openat2, AT_FDCWD, path.constData(), &how, sizeof how);
    // Only ENOSYS leads to the walk below. Any other error is the final answer, and errno is left
    // for the caller to read.
    if (fd >= 0 || errno != ENOSYS)
        return int(fd);
    int at = ::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    for (const QByteArray& name : path.split('/')) {
        if (name.isEmpty() || at < 0)
            continue;
        const int next = ::openat(at, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        // close() may overwrite errno, so the result of openat is kept across it. After a failure
        // `at` is -1 and the remaining names are skipped.
        const int error = errno;
        ::close(at);
        at = next;
        errno = error;
    }
    return at;
}

// Whether a link stands anywhere on `path`, as far as it exists.
bool linkOnPath(const QByteArray& path)
{
    // For "/a/b/c" this tests "/a", "/a/b" and "/a/b/c" in turn. It only picks the wording of a
    // refusal after the open has already failed.
    QByteArray done;
    for (const QByteArray& name : path.split('/')) {
        if (name.isEmpty())
            continue;
        done += '/' + name;
        struct stat info {};
        if (::lstat(done.constData(), &info) != 0)
            return false;
        if (S_ISLNK(info.st_mode))
            return true;
    }
    return false;
}

// Sole owner of a descriptor, with -1 for none. release() hands it over unclosed, while reset()
// closes the old one before taking the new.
class Fd {
public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    ~Fd() { reset(); }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    int release() { return std::exchange(fd_, -1); }
    void reset(int fd = -1)
    {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = fd;
    }

private:
    int fd_;
};

}  // namespace

std::shared_ptr<const LocalFolder> LocalFolder::open(const QString& path, QString* why)
{
    const QByteArray name = path.toLocal8Bit();
    if (!name.startsWith('/')) {
        *why = QStringLiteral("its place is not a whole path");
        return nullptr;
    }
    Fd fd(openFolderWithoutLinks(name));
    if (fd.get() < 0) {
        // Saved first, since the lstat calls below overwrite errno. They tell a link as the last
        // name from a link further up the path.
        const int error = errno;
        struct stat link {};
        if (lstat(name.constData(), &link) == 0 && S_ISLNK(link.st_mode))
            *why = errorText(ELOOP);
        else if (error == ELOOP || (error == ENOTDIR && linkOnPath(name)))
            *why = QStringLiteral("a link stands on its path");
        else
            *why = errorText(error);
        return nullptr;
    }
    struct stat st {};
    // Asks the descriptor, not the path, whose name may by now lead to another folder.
    if (fstat(fd.get(), &st) != 0) {
        *why = errorText(errno);
        return nullptr;
    }
    if (othersMayWrite(fd.get(), st)) {
        *why = QStringLiteral("another account may write the folder");
        return nullptr;
    }
    QString real = fdPath(fd.get());
    if (real.isEmpty() || !real.startsWith(QLatin1Char('/'))) {
        *why = QStringLiteral("its place cannot be read");
        return nullptr;
    }
    return std::shared_ptr<const LocalFolder>(
        new LocalFolder(fd.release(), std::move(real), st.st_dev, st.st_ino, st.st_uid));
}

LocalFolder::LocalFolder(int fd, QString path, unsigned long long device, unsigned long long inode, unsigned owner)
    : fd_(fd), path_(std::move(path)), device_(device), inode_(inode), owner_(owner)
{
    // The closing slash keeps whole names apart, and "/" itself is not doubled. With path_
    // "/home/u", a program folder "/home/u/.local/x" is kept as ".local/x", while "/home/u2/x"
    // does not match.
    const QString base = path_.endsWith(QLatin1Char('/')) ? path_ : path_ + QLatin1Char('/');
    for (const QString& folder : programFolderForms()) {
        if (path_ == folder || path_.startsWith(folder + QLatin1Char('/')))
            allPrivate_ = true;
        else if (folder.startsWith(base))
            privateBelow_ << folder.mid(base.size());
    }
    // 24 hex digits fit in one host label, which may hold 63 characters; the full 64 would not.
    // The same path gives the same host again.
    host_ = QString::fromLatin1(
        QCryptographicHash::hash(path_.toUtf8(), QCryptographicHash::Sha256).toHex().left(24));
}

LocalFolder::~LocalFolder() { ::close(fd_); }

int LocalFolder::openFile(const QString& relative, QString* why) const
{
    // Empty parts are dropped, so the leading slash of an address path does no harm: "/a//b.css"
    // becomes "a" and "b.css".
    const QStringList names = relative.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (names.isEmpty()) {
        *why = QStringLiteral("no file is named");
        return -1;
    }
    // The leading dot covers "." and ".." as well as hidden names. A null character would end the
    // name early once it is passed to openat as a C string.
    for (const QString& name : names)
        if (name.startsWith(QLatin1Char('.')) || name.contains(QChar(0))) {
            *why = QStringLiteral("\"%1\" is hidden or leads out of the folder").arg(name);
            return -1;
        }
    const QString below = names.join(QLatin1Char('/'));
    if (allPrivate_ || std::any_of(privateBelow_.begin(), privateBelow_.end(), [&](const QString& folder) {
            return below == folder || below.startsWith(folder + QLatin1Char('/'));
        })) {
        *why = QStringLiteral("it lies in a private folder");
        return -1;
    }
    // fd_ stays with the object; `folder` owns only the steps opened below it, so every return
    // closes those and leaves the held folder open.
    int at = fd_;
    Fd folder;
    for (qsizetype i = 0; i + 1 < names.size(); ++i) {
        Fd next(openat(at, names[i].toLocal8Bit().constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        struct stat st {};
        if (next.get() < 0 || fstat(next.get(), &st) != 0) {
            *why = errorText(errno);
            return -1;
        }
        if (othersMayWrite(next.get(), st)) {
            *why = QStringLiteral("another account may write the folder \"%1\"").arg(names[i]);
            return -1;
        }
        // Closes the previous step, which is no longer needed once the next folder has been opened
        // from it.
        folder.reset(next.release());
        at = folder.get();
    }
    // Without blocking on a named pipe; the file is read blocking later.
    Fd file(openat(at, names.last().toLocal8Bit().constData(),
                   O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    struct stat st {};
    if (file.get() < 0 || fstat(file.get(), &st) != 0) {
        *why = errorText(errno);
        return -1;
    }
    if (!S_ISREG(st.st_mode)) {
        *why = QStringLiteral("it is not a file");
        return -1;
    }
    if (st.st_nlink > 1) {
        *why = QStringLiteral("it has more than one name (a hard link)");
        return -1;
    }
    if (st.st_uid != owner_) {
        *why = QStringLiteral("its owner is not the folder's");
        return -1;
    }
    fcntl(file.get(), F_SETFL, fcntl(file.get(), F_GETFL) & ~O_NONBLOCK);
    return file.release();
}

}  // namespace kvn
