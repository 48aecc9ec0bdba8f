/*
 * Reaches files through open folder descriptors instead of paths, so that what was checked and
 * what is used later stay the same object. Two walks do this: one takes an absolute path from the
 * root and follows some links, the other goes down from a held folder and follows none. A write
 * runs from temporary() through the data to commit(), and a Temporary that does not get that far
 * removes its file when destroyed. Failures are told twice, as text in an optional `why` and as
 * errno; callers here branch on errno, so it is saved around calls such as close() that may change
 * it.
 */
#include "platform/held_folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QList>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <climits>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <optional>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <utility>

namespace kvn {

namespace {

constexpr unsigned long long kBeneath = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
constexpr char kTemporaryMark[] = ".tmp-";
constexpr int kTemporarySuffix = 6;
constexpr char kSuffixLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

QString systemText(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// `why` may be null throughout; the text is then dropped.
void say(QString* why, const QString& text)
{
    if (why)
        *why = text;
}

// The names of a path below a folder; none when a part is empty, "." or "..".
std::optional<QList<QByteArray>> namesOf(const QString& relative)
{
    // Splitting an empty name gives one empty part, which is refused below. A returned list
    // therefore has at least one name, and callers may use last() unchecked.
    const QList<QByteArray> names = QFile::encodeName(relative).split('/');
    const bool bad = std::any_of(names.begin(), names.end(), [](const QByteArray& name) {
        return name.isEmpty() || name == "." || name == ".." || name.contains('\0');
    });
    if (bad)
        return std::nullopt;
    return names;
}

// O_PATH takes no flag but these (openat2 refuses any other).
int withOwnFlags(int flags)
{
    return (flags & O_PATH) ? (flags & (O_PATH | O_DIRECTORY | O_NOFOLLOW)) | O_CLOEXEC : flags | O_CLOEXEC | O_NOCTTY;
}

long openat2Call(int at, const char* path, int flags, mode_t mode, unsigned long long resolve)
{
    open_how how{};
    how.flags = std::uint64_t(flags);
    // openat2 refuses a mode given without O_CREAT, and openFile passes its default 0600 even for
    // a plain open.
    how.mode = (flags & O_CREAT) ? mode : 0;
    how.resolve = resolve;
    return ::syscall(SYS_openat2, at, path, &how, sizeof how);
}

// `names` beneath `at`, no link followed: openat2's own rule, or one name
// at a time where the kernel lacks it.
int openBeneath(int at, const QList<QByteArray>& names, int flags, mode_t mode)
{
    flags = withOwnFlags(flags);
    const QByteArray joined = names.join('/');
    const long fd = openat2Call(at, joined.constData(), flags, mode, kBeneath);
    // Only ENOSYS leads to the walk below. Any other error is openat2's verdict on the path and
    // must stand, not be tried again by other means.
    if (fd >= 0 || errno != ENOSYS)
        return int(fd);
    int step = at;
    int owned = -1;
    // Opens all names but the last as folders. `owned` is the step opened here and is closed once
    // the next is open; `at` belongs to the caller and is never closed.
    for (qsizetype i = 0; i + 1 < names.size(); ++i) {
        const int next = ::openat(step, names[i].constData(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        // Saved before close(), which may overwrite errno.
        const int error = errno;
        if (owned >= 0)
            ::close(owned);
        if (next < 0) {
            errno = error;
            return -1;
        }
        owned = step = next;
    }
    const int file = ::openat(step, names.last().constData(), flags | O_NOFOLLOW, mode);
    const int error = errno;
    if (owned >= 0)
        ::close(owned);
    errno = error;
    return file;
}

// errno of a link another account made, which no hold follows.
constexpr int kForeignLink = -1;

// The absolute `path` opened as a folder (O_PATH) as the kernel would
// resolve it, but following only the links this user or root owns: a link
// another account made (or put in place of a folder) anywhere on the path
// is not followed, so no other account leads a hold elsewhere. -1 with
// errno set, kForeignLink in `*error` for such a link. `file`: what the
// path ends in may be anything but a link (a file).
int openThroughOwnLinks(const QByteArray& path, int* error, bool file = false)
{
    // The kernel's own limit on links in one lookup; without a bound, two links naming each other
    // would keep the loop running for ever.
    constexpr int kMostLinks = 40;
    QList<QByteArray> pending = path.split('/');
    int at = ::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
    int links = 0;
    // Closes the entry just opened, if there is one, and the folder reached so far. kForeignLink
    // is no real errno, so errno gets ELOOP while `*error` keeps the distinction for holdText.
    const auto fail = [&](int code, int owned) {
        if (owned >= 0)
            ::close(owned);
        ::close(at);
        *error = code;
        errno = code == kForeignLink ? ELOOP : code;
        return -1;
    };
    while (!pending.isEmpty()) {
        // "." and the empty parts of doubled slashes are skipped, but ".." is opened like a name:
        // it leads to the parent of the folder really reached, as in the kernel's own lookup.
        const QByteArray name = pending.takeFirst();
        if (name.isEmpty() || name == ".")
            continue;
        // With O_PATH and O_NOFOLLOW a link is opened itself. The owner check and the reading of
        // its target then concern this one object, even if the name is changed meanwhile.
        const int next = ::openat(at, name.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
        if (next < 0)
            return fail(errno, -1);
        struct stat st {};
        if (::fstat(next, &st) != 0)
            return fail(errno, next);
        if (S_ISLNK(st.st_mode)) {
            if (st.st_uid != ::geteuid() && st.st_uid != 0)
                return fail(kForeignLink, next);
            char target[PATH_MAX];
            // The empty name makes readlinkat read the link open on `next`. A result that fills
            // the buffer may have been cut, so it is refused below.
            const ssize_t n = ::readlinkat(next, "", target, sizeof target);
            ::close(next);
            if (n <= 0 || n >= ssize_t(sizeof target) || ++links > kMostLinks)
                return fail(ELOOP, -1);
            const QByteArray to(target, qsizetype(n));
            // An absolute target starts again at the root. A relative one goes on from `at`, still
            // the folder the link lies in.
            if (to.startsWith('/')) {
                ::close(at);
                at = ::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
            }
            // The target's names come before those still to walk. For /home/a/x with a ->
            // ../srv/b, `at` is /home and pending becomes "..", "srv", "b", "x", which leads to
            // /srv/b/x.
            pending = to.split('/') + pending;
            continue;
        }
        // Something other than a folder passes only as the very last part and only with `file`. A
        // trailing slash leaves an empty part pending, so a file named that way gives ENOTDIR.
        if (!S_ISDIR(st.st_mode) && !(file && pending.isEmpty()))
            return fail(ENOTDIR, next);
        ::close(at);
        at = next;
    }
    return at;
}

QString holdText(int error)
{
    return error == kForeignLink ? QStringLiteral("a link another account made stands on its path")
                                 : systemText(error);
}

// The kernel's name of the open folder; empty once it was removed.
QString kernelPath(int fd)
{
    // A removed folder has no links left. It is sorted out here because /proc would still give a
    // name for it, with " (deleted)" added.
    struct stat st {};
    if (::fstat(fd, &st) != 0 || st.st_nlink == 0)
        return {};
    char buffer[4096];
    const QByteArray link = "/proc/self/fd/" + QByteArray::number(fd);
    const ssize_t n = ::readlink(link.constData(), buffer, sizeof buffer);
    if (n <= 0 || n >= ssize_t(sizeof buffer) || buffer[0] != '/')
        return {};
    return QFile::decodeName(QByteArray(buffer, qsizetype(n)));
}

// write() may take only part of the data, so the rest is offered again until none is left; a call
// broken off by a signal is repeated.
bool writeAll(int fd, const QByteArray& data)
{
    const char* p = data.constData();
    qsizetype left = data.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // A write of zero bytes sets no errno, and the caller turns errno into its message.
            if (n == 0)
                errno = EIO;
            return false;
        }
        p += n;
        left -= n;
    }
    return true;
}

QByteArray randomSuffix()
{
    unsigned char bytes[kTemporarySuffix] = {};
    if (::getrandom(bytes, sizeof bytes, 0) != ssize_t(sizeof bytes))
        for (unsigned char& byte : bytes)  // a collision only costs a retry
            byte = static_cast<unsigned char>(std::rand());
    QByteArray suffix;
    // The remainder picks one of 62 characters, the closing zero left out: byte 0 and byte 62 both
    // give 'a', byte 27 gives 'B'.
    for (const unsigned char byte : bytes)
        suffix += kSuffixLetters[byte % (sizeof kSuffixLetters - 1)];
    return suffix;
}

// Matches the exact shape temporary() makes. For "a.png", "a.png.tmp-Ab3xYz" matches, while
// "a.png.tmp-backup1" has seven characters after the mark and is left alone.
bool isOwnTemporary(const QByteArray& entry, const QByteArray& prefix)
{
    if (!entry.startsWith(prefix) || entry.size() != prefix.size() + kTemporarySuffix)
        return false;
    const QByteArray suffix = entry.mid(prefix.size());
    return std::all_of(suffix.begin(), suffix.end(), [](char c) {
        // strchr also finds the string's closing zero, hence the extra test.
        return std::strchr(kSuffixLetters, c) != nullptr && c != '\0';
    });
}

// Everything in the folder open on `fd` removed, no link followed (a
// folder below is opened O_NOFOLLOW, so one swapped for a link is not
// entered); `fd` is closed.
bool emptyFolder(int fd)
{
    // On success the stream owns `fd`, and closedir() closes it; it is closed by hand only when
    // this fails.
    DIR* entries = ::fdopendir(fd);
    if (!entries) {
        ::close(fd);
        return false;
    }
    bool emptied = true;
    while (const dirent* entry = ::readdir(entries)) {
        const char* name = entry->d_name;
        // Unlinking is tried first: it removes files and links themselves, and fails with EISDIR
        // on a folder, which is then emptied below.
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0 || ::unlinkat(fd, name, 0) == 0)
            continue;
        const int below = errno == EISDIR ? ::openat(fd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC) : -1;
        // The earlier result comes last in the chain, so one entry that cannot be removed does not
        // stop the others from being tried.
        emptied = below >= 0 && emptyFolder(below) && ::unlinkat(fd, name, AT_REMOVEDIR) == 0 && emptied;
    }
    ::closedir(entries);
    return emptied;
}

}  // namespace

// Takes over `fd`, which the destructor closes. The device and inode read here are what
// sameFolder() compares; they stay 0 when fstat fails.
HeldFolder::HeldFolder(int fd, QString shown) : fd_(fd), path_(kernelPath(fd)), shown_(std::move(shown))
{
    struct stat st {};
    if (::fstat(fd_, &st) == 0) {
        device_ = st.st_dev;
        inode_ = st.st_ino;
    }
}

HeldFolder::~HeldFolder() { ::close(fd_); }

// Keeps messages in the form the user gave: "a.png" below "." stays "a.png", below "/" it is
// "/a.png", below "/srv" it is "/srv/a.png".
QString HeldFolder::shownBelow(const QString& relative) const
{
    if (shown_ == QStringLiteral("."))
        return relative;
    return shown_ == QStringLiteral("/") ? u'/' + relative : shown_ + u'/' + relative;
}

QString HeldFolder::throughDescriptor(const QString& relative) const
{
    // The process number is written out because /proc/self would mean the reader's own descriptors
    // once another program opens the path.
    const QString folder = QStringLiteral("/proc/%1/fd/%2").arg(::getpid()).arg(fd_);
    return relative.isEmpty() ? folder : folder + u'/' + relative;
}

HeldFolderPtr HeldFolder::open(const QString& path, QString* why)
{
    if (!QDir::isAbsolutePath(path)) {
        say(why, QStringLiteral("not a whole path"));
        return nullptr;
    }
    int error = 0;
    // The path is walked as given and cleaned only for display. Cleaning drops "l/.." as text, but
    // when l is a link to /srv/d, /a/l/../b leads to /srv/b and not to /a/b.
    const int fd = openThroughOwnLinks(QFile::encodeName(path), &error);
    if (fd < 0) {
        say(why, holdText(error));
        return nullptr;
    }
    return HeldFolderPtr(new HeldFolder(fd, QDir::cleanPath(path)));
}

std::shared_ptr<const HeldReadFile> HeldReadFile::hold(const QString& path, QString* why)
{
    if (!QDir::isAbsolutePath(path)) {
        say(why, QStringLiteral("not a whole path"));
        return nullptr;
    }
    int error = 0;
    // Unlike in open(), the path is cleaned first, so ".." is resolved as text and a trailing
    // slash is gone before the walk, which would otherwise demand a folder.
    const int fd = openThroughOwnLinks(QFile::encodeName(QDir::cleanPath(path)), &error, true);
    if (fd < 0) {
        say(why, holdText(error));
        return nullptr;
    }
    return std::shared_ptr<const HeldReadFile>(new HeldReadFile(fd));
}

HeldReadFile::~HeldReadFile() { ::close(fd_); }

QString HeldReadFile::throughDescriptor() const { return QStringLiteral("/proc/%1/fd/%2").arg(::getpid()).arg(fd_); }

HeldFolderPtr HeldFolder::openWithoutLinks(const QString& path)
{
    const int fd = openFolderWithoutLinks(QFile::encodeName(path), O_PATH);
    if (fd < 0)
        return nullptr;
    return HeldFolderPtr(new HeldFolder(fd, QDir::cleanPath(path)));
}

// `path` must be absolute: openat2 would take a relative one from the working folder, while the
// walk below starts at the root.
int openFolderWithoutLinks(const QByteArray& path, int flags)
{
    flags |= O_DIRECTORY | O_CLOEXEC;
    const long fd = openat2Call(AT_FDCWD, path.constData(), flags, 0, RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS);
    if (fd >= 0 || errno != ENOSYS)
        return int(fd);
    int at = ::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const QList<QByteArray> names = path.split('/');
    for (qsizetype i = 0; i < names.size() && at >= 0; ++i) {
        if (names[i].isEmpty())
            continue;
        // The caller's flags apply to each folder on the way, not only the last, so with O_RDONLY
        // all of them must be readable.
        const int next = ::openat(at, names[i].constData(), flags | O_NOFOLLOW);
        const int error = errno;
        ::close(at);
        at = next;
        // Put back after close(), so that a failed step ends the loop with the errno of its
        // openat().
        errno = error;
    }
    return at;
}

// Climbs from the full path until a folder opens, gathering the names left behind. For "out/a"
// with neither there, it tries "out/a", "out" and ".", and returns "." with the rest "out/a".
HeldFolder::Nearest HeldFolder::openNearest(const QString& path, QString* why)
{
    // Opened by its absolute path, named as it was given (a relative path
    // stays one in messages).
    QString folder = QDir::cleanPath(path);
    QStringList rest;
    for (;;) {
        int error = 0;
        const int fd = openThroughOwnLinks(QFile::encodeName(QFileInfo(folder).absoluteFilePath()), &error);
        if (fd >= 0)
            return {HeldFolderPtr(new HeldFolder(fd, folder)), rest.join(u'/')};
        const qsizetype slash = folder.lastIndexOf(u'/');
        const bool top = slash < 0 ? folder == QStringLiteral(".") : folder == QStringLiteral("/");
        // Only a missing name, or something that is no folder, lets the climb go on. A refusal
        // such as a foreign link or no permission ends it, so that a higher folder is not quietly
        // held instead.
        if ((error != ENOENT && error != ENOTDIR) || top) {
            say(why, holdText(error));
            return {};
        }
        rest.prepend(folder.mid(slash + 1));
        folder = slash < 0 ? QStringLiteral(".") : slash == 0 ? QStringLiteral("/") : folder.left(slash);
    }
}

HeldFolderPtr HeldFolder::folder(const QString& relative, bool make, QString* why) const
{
    const std::optional<QList<QByteArray>> names = namesOf(relative);
    if (!names) {
        say(why, relative + ": not a name below " + shown_);
        return nullptr;
    }
    // Needs this object to be owned by a shared_ptr already, as those from the static functions
    // are.
    HeldFolderPtr at = shared_from_this();
    for (const QByteArray& name : *names) {
        int fd = openBeneath(at->fd_, {name}, O_PATH | O_DIRECTORY, 0);
        // EEXIST counts as made, since another process may have been quicker. The second open then
        // decides whether a real folder stands there, as a link would be refused.
        if (fd < 0 && errno == ENOENT && make && (::mkdirat(at->fd_, name.constData(), 0777) == 0 || errno == EEXIST))
            fd = openBeneath(at->fd_, {name}, O_PATH | O_DIRECTORY, 0);
        if (fd < 0) {
            const int error = errno;
            say(why, at->shownBelow(QFile::decodeName(name)) + ": " + systemText(error));
            // Set again after the message is built, because parentOf() and removeFolder() read
            // errno to learn why there is no folder.
            errno = error;
            return nullptr;
        }
        at = HeldFolderPtr(new HeldFolder(fd, at->shownBelow(QFile::decodeName(name))));
    }
    return at;
}

int HeldFolder::openFile(const QString& relative, int flags, mode_t mode, QString* why) const
{
    const std::optional<QList<QByteArray>> names = namesOf(relative);
    if (!names) {
        say(why, relative + ": not a name below " + shown_);
        // taken() reads errno after this, so a malformed name counts as taken and not as free.
        errno = EINVAL;
        return -1;
    }
    const int fd = openBeneath(fd_, *names, flags, mode);
    if (fd < 0)
        say(why, shownBelow(relative) + ": " + systemText(errno));
    return fd;
}

bool HeldFolder::taken(const QString& relative) const
{
    // O_PATH asks for no right to read the file itself, so one this user cannot read is still
    // found.
    const int fd = openFile(relative, O_PATH | O_NOFOLLOW);
    if (fd >= 0) {
        ::close(fd);
        return true;
    }
    return errno != ENOENT;  // a link (ELOOP) or what cannot be told counts as taken
}

// The opened entry is examined, not where it leads, so a link to a folder answers false. False
// also covers whatever could not be opened, so it does not mean the name is free.
bool HeldFolder::isFolder(const QString& relative) const
{
    const int fd = openFile(relative, O_PATH | O_NOFOLLOW);
    struct stat st {};
    const bool folder = fd >= 0 && ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode);
    if (fd >= 0)
        ::close(fd);
    return folder;
}

// Without AT_REMOVEDIR a folder is refused, and a link goes itself, not its target. A missing file
// answers false, unlike in removeFolder().
bool HeldFolder::remove(const QString& relative) const
{
    QByteArray name;
    const HeldFolderPtr parent = parentOf(relative, &name, nullptr);
    return parent && ::unlinkat(parent->fd_, name.constData(), 0) == 0;
}

bool HeldFolder::removeFolder(const QString& relative) const
{
    QByteArray name;
    const HeldFolderPtr parent = parentOf(relative, &name, nullptr);
    // A missing parent means the folder is missing too, which counts as success.
    if (!parent)
        return errno == ENOENT;
    // O_RDONLY and not O_PATH, because the folder's entries must be listed. A file or a link at
    // the name fails here and is left in place.
    const int fd = openBeneath(parent->fd_, {name}, O_RDONLY | O_DIRECTORY, 0);
    if (fd < 0)
        return errno == ENOENT;
    return emptyFolder(fd) && ::unlinkat(parent->fd_, name.constData(), AT_REMOVEDIR) == 0;
}

qint64 HeldFolder::freeBytes() const
{
    struct statvfs st {};
    if (::fstatvfs(fd_, &st) != 0)
        return -1;
    // f_bavail leaves out the blocks reserved for root, and it counts in units of f_frsize: 1000
    // blocks of 4096 give 4096000 bytes.
    return qint64(st.f_bavail) * qint64(st.f_frsize);
}

// Splits "a/b.png" into the held folder "a" and the name "b.png". A single name gives this folder
// itself, with no new descriptor. Missing folders are not made.
HeldFolderPtr HeldFolder::parentOf(const QString& relative, QByteArray* name, QString* why) const
{
    const std::optional<QList<QByteArray>> names = namesOf(relative);
    if (!names) {
        say(why, QStringLiteral("not a name below the folder"));
        errno = EINVAL;
        return nullptr;
    }
    *name = names->last();
    const qsizetype slash = relative.lastIndexOf(u'/');
    if (slash < 0)
        return shared_from_this();
    HeldFolderPtr parent = folder(relative.left(slash), false);
    if (!parent)
        say(why, systemText(errno));
    return parent;
}

HeldFolder::Temporary HeldFolder::temporary(const QString& relative, mode_t mode, QString* why) const
{
    Temporary temp;
    QByteArray name;
    QString reason;
    HeldFolderPtr parent = parentOf(relative, &name, &reason);
    if (!parent) {
        say(why, "cannot create a temporary file beside " + shownBelow(relative) + ": " + reason);
        return temp;
    }
    // Only a name already in use is worth another suffix; any other error would come again and
    // ends the loop at once.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray candidate = name + kTemporaryMark + randomSuffix();
        const int fd = openBeneath(parent->fd_, {candidate}, O_RDWR | O_CREAT | O_EXCL, mode);
        if (fd >= 0) {
            // The Temporary keeps the parent held, since commit() and the destructor name the file
            // relative to that descriptor.
            temp.folder_ = std::move(parent);
            temp.temp_ = candidate;
            temp.name_ = name;
            temp.fd_ = fd;
            return temp;
        }
        if (errno != EEXIST)
            break;
    }
    say(why, "cannot create a temporary file beside " + shownBelow(relative) + ": " + systemText(errno));
    return temp;
}

// An open fd_ is the sign that the file still belongs to this object. commit() and a move both set
// it to -1, which leaves nothing to remove here.
HeldFolder::Temporary::~Temporary()
{
    if (fd_ >= 0) {
        ::close(fd_);
        ::unlinkat(folder_->fd_, temp_.constData(), 0);
    }
}

HeldFolder::Temporary::Temporary(Temporary&& other) noexcept
    : folder_(std::move(other.folder_)), temp_(std::move(other.temp_)), name_(std::move(other.name_)),
      fd_(std::exchange(other.fd_, -1))
{
}

HeldFolder::Temporary& HeldFolder::Temporary::operator=(Temporary&& other) noexcept
{
    if (this != &other) {
        // The file held so far moves into `gone`, which closes and removes it on leaving this
        // block, as if it had been destroyed uncommitted.
        Temporary gone(std::move(*this));
        folder_ = std::move(other.folder_);
        temp_ = std::move(other.temp_);
        name_ = std::move(other.name_);
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

bool HeldFolder::Temporary::commit(bool replace, QString* why)
{
    if (fd_ < 0) {
        say(why, QStringLiteral("no file is being written"));
        return false;
    }
    const int at = folder_->fd_;
    // The data must be on disk before the name points to it; otherwise a crash soon after the
    // rename could leave the name on an empty or partial file.
    const bool synced = ::fsync(fd_) == 0;
    int error = errno;
    ::close(std::exchange(fd_, -1));
    bool placed = false;
    if (synced) {
        // link() never replaces: of two writers creating the file at once, one wins whole.
        placed = replace ? ::renameat(at, temp_.constData(), at, name_.constData()) == 0
                         : ::linkat(at, temp_.constData(), at, name_.constData(), 0) == 0;
        error = errno;
    }
    // After linkat() the file has two names and the temporary one must go. After a successful
    // rename it no longer exists, so only a failure leaves it to be removed.
    if (!placed || !replace)
        ::unlinkat(at, temp_.constData(), 0);
    if (placed)
        return true;
    const QString shown = folder_->shownBelow(QFile::decodeName(name_));
    // An error from fsync is given alone. An existing file in create mode gives an empty text, by
    // which callers tell "already there" from a real failure.
    if (!synced)
        say(why, systemText(error));
    else if (!replace && error == EEXIST)
        say(why, QString());
    else
        say(why, (replace ? "cannot replace " : "cannot create ") + shown + ": " + systemText(error));
    return false;
}

bool HeldFolder::writeWhole(const QString& relative, const QByteArray& data, mode_t mode, QString* why) const
{
    return placeWhole(relative, data, mode, true, why);
}

bool HeldFolder::createWhole(const QString& relative, const QByteArray& data, mode_t mode, QString* why) const
{
    return placeWhole(relative, data, mode, false, why);
}

// Each early return destroys `temp` and with it the partly written file; `relative` itself is not
// touched before commit().
bool HeldFolder::placeWhole(const QString& relative, const QByteArray& data, mode_t mode, bool replace,
                            QString* why) const
{
    Temporary temp = temporary(relative, mode, why);
    if (!temp.isOpen())
        return false;
    if (!writeAll(temp.fd(), data)) {
        // The reason alone ("No space left on device"): the caller names the
        // file, and the temporary's name tells the operator nothing.
        say(why, systemText(errno));
        return false;
    }
    return temp.commit(replace, why);
}

// The match is by name alone, so a temporary still being written for `relative` would go too: call
// this while no writer is at work on it.
void HeldFolder::removeStaleTemporaries(const QString& relative) const
{
    QByteArray name;
    const HeldFolderPtr parent = parentOf(relative, &name, nullptr);
    if (!parent)
        return;
    // Opening "." gives a readable descriptor of its own: the parent's may be O_PATH, which cannot
    // be listed, and fdopendir() takes over the one it gets.
    const int listed = ::openat(parent->fd_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* entries = listed >= 0 ? ::fdopendir(listed) : nullptr;
    if (!entries) {
        if (listed >= 0)
            ::close(listed);
        return;
    }
    const QByteArray prefix = name + kTemporaryMark;
    while (const dirent* entry = ::readdir(entries))
        if (isOwnTemporary(entry->d_name, prefix))
            ::unlinkat(parent->fd_, entry->d_name, 0);
    ::closedir(entries);
}

HeldFile holdNow(const QString& path)
{
    const QFileInfo file(QDir::cleanPath(path));
    if (path.isEmpty() || file.fileName().isEmpty())
        return {nullptr, {}, QStringLiteral("no file is named")};
    HeldFile held;
    // Only the folder part is opened, so the file need not exist.
    HeldFolder::Nearest nearest = HeldFolder::openNearest(file.path(), &held.why);
    held.folder = std::move(nearest.folder);
    // For "out/a/x.png" where only "out" exists, the folder is "out" and the name "a/x.png";
    // withFoldersMade() can make "a" later.
    held.name = nearest.rest.isEmpty() ? file.fileName() : nearest.rest + u'/' + file.fileName();
    return held;
}

HeldFile withFoldersMade(const HeldFile& file)
{
    const qsizetype slash = file.name.lastIndexOf(u'/');
    // Nothing to make: the copy keeps the folder, or the reason there is none.
    if (!file.folder || slash < 0)
        return file;
    HeldFile made{nullptr, file.name.mid(slash + 1), {}};
    made.folder = file.folder->folder(file.name.left(slash), true, &made.why);
    return made;
}

bool saveThrough(const HeldFolder& folder, const QString& relative, mode_t mode,
                 const std::function<bool(QIODevice& file)>& write, QString* why)
{
    HeldFolder::Temporary temp = folder.temporary(relative, mode, why);
    if (!temp.isOpen())
        return false;
    QFile file;
    // The Temporary owns the descriptor, and commit() still has to sync it, so QFile must not
    // close it.
    if (!file.open(temp.fd(), QIODevice::WriteOnly, QFileDevice::DontCloseHandle)) {
        say(why, file.errorString());
        return false;
    }
    // QFile buffers what is written, so a full disk may show only at the flush.
    const bool written = write(file) && file.flush();
    if (!written) {
        // `write` may answer false without any device error, and the caller still needs a reason.
        say(why, file.error() != QFileDevice::NoError ? file.errorString() : QStringLiteral("the file was not written whole"));
        return false;
    }
    file.close();
    return temp.commit(true, why);
}

}  // namespace kvn
