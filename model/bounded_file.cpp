#include "model/bounded_file.h"

#include <QFile>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <limits>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace kvn {

namespace {

constexpr std::int64_t kReadChunk = 1 << 20;

QString opening(const QString& path) { return QStringLiteral("Unable to open ") + path; }

QString tooLarge(const QString& path, std::int64_t cap)
{
    return opening(path) + QStringLiteral(": the file is larger than ") + QString::fromStdString(byteCapText(cap));
}

bool setError(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return false;
}

// Opened without blocking (a pipe nobody writes to would hold the open) and
// checked on the descriptor itself, so that the file checked is the file read.
int openPlain(const QString& path, std::int64_t cap, std::int64_t& size, QString* error, bool* othersFile = nullptr)
{
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return setError(error, opening(path)), -1;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return setError(error, opening(path) + QStringLiteral(": not a file")), -1;
    }
    if (info.st_size > cap) {
        ::close(fd);
        return setError(error, tooLarge(path, cap)), -1;
    }
    size = info.st_size;
    if (othersFile)
        *othersFile = othersFileStatus(info);
    return fd;
}

}  // namespace

bool othersFileStatus(const struct stat& info)
{
    // Its group may write it too, unless that is this user's own group.
    return info.st_uid != ::geteuid() || (info.st_mode & S_IWOTH) != 0 ||
           ((info.st_mode & S_IWGRP) != 0 && info.st_gid != ::getegid());
}

std::string byteCapText(std::int64_t bytes)
{
    if (bytes >= (1 << 20) && bytes % (1 << 20) == 0)
        return std::to_string(bytes >> 20) + " MB";
    if (bytes >= 1024 && bytes % 1024 == 0)
        return std::to_string(bytes >> 10) + " KB";
    return std::to_string(bytes) + " bytes";
}

bool boundedFileAllowed(const QString& path, std::int64_t cap, QString* error)
{
    std::int64_t size = 0;
    const int fd = openPlain(path, cap, size, error);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

bool openPlainFile(QFile& file, const QString& path, QString* error)
{
    std::int64_t size = 0;
    const int fd = openPlain(path, std::numeric_limits<std::int64_t>::max(), size, error);
    if (fd < 0)
        return false;
    if (file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        return true;
    ::close(fd);
    return setError(error, opening(path));
}

bool isPlainFile(const QString& path)
{
    return !path.isEmpty() && boundedFileAllowed(path, std::numeric_limits<std::int64_t>::max());
}

std::optional<QByteArray> tryReadBoundedFile(const QString& path, std::int64_t cap, QString* error, bool* othersFile)
{
    std::int64_t size = 0;
    const int fd = openPlain(path, cap, size, error, othersFile);
    if (fd < 0)
        return std::nullopt;
    QByteArray bytes;
    // The size it has and a byte more, which the read that finds its end
    // takes: a file that does not grow is read without moving it (a copy
    // would hold it twice at once).
    bytes.reserve(qsizetype(std::min(size, cap) + 1));
    // A file that grows while it is read is read to one byte past the cap at most.
    for (;;) {
        const std::int64_t room = cap + 1 - bytes.size();
        if (room <= 0)
            break;
        const qsizetype at = bytes.size();
        const std::int64_t reserved = bytes.capacity() - at;
        bytes.resize(at + qsizetype(std::min(room, reserved > 0 ? reserved : kReadChunk)));
        const ssize_t got = ::read(fd, bytes.data() + at, std::size_t(bytes.size() - at));
        if (got < 0 && errno == EINTR) {
            bytes.resize(at);
            continue;
        }
        if (got < 0) {
            ::close(fd);
            setError(error, opening(path));
            return std::nullopt;
        }
        bytes.resize(at + got);
        if (got == 0)
            break;
    }
    ::close(fd);
    if (bytes.size() > cap) {
        setError(error, tooLarge(path, cap));
        return std::nullopt;
    }
    return bytes;
}

QString setAsideAsBad(const QString& path, EarlierBad earlier)
{
    // An earlier copy that cannot be replaced (a folder with something in
    // it) gives way to the next numbered name: what stayed in the path
    // would be read, and a pipe there would hold the start for good.
    constexpr int kNames = 10;
    const QByteArray from = QFile::encodeName(path);
    const auto nameOf = [&](int n) {
        return path + QStringLiteral(".bad") + (n == 1 ? QString() : QString::number(n));
    };
    const auto keep = [](const QByteArray& to) {
        struct stat info {};
        if (::lstat(to.constData(), &info) == 0 && !S_ISLNK(info.st_mode))
            ::chmod(to.constData(), S_ISDIR(info.st_mode) ? 0700 : 0600);
    };
    if (earlier == EarlierBad::Kept) {
        // A free name is taken only while it is free: nothing kept is replaced.
        int oldest = 0;
        struct timespec oldestTime {};
        for (int n = 1; n <= kNames; ++n) {
            const QByteArray to = QFile::encodeName(nameOf(n));
            if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0) {
                keep(to);
                return nameOf(n);
            }
            if (errno != EEXIST)
                return {};
            struct stat info {};
            if (::lstat(to.constData(), &info) == 0 &&
                (oldest == 0 || info.st_mtim.tv_sec < oldestTime.tv_sec ||
                 (info.st_mtim.tv_sec == oldestTime.tv_sec && info.st_mtim.tv_nsec < oldestTime.tv_nsec))) {
                oldest = n;
                oldestTime = info.st_mtim;
            }
        }
        if (oldest == 0)
            return {};
        const QByteArray to = QFile::encodeName(nameOf(oldest));
        if (::unlink(to.constData()) != 0)
            ::rmdir(to.constData());
        if (std::rename(from.constData(), to.constData()) != 0)
            return {};
        keep(to);
        return nameOf(oldest);
    }
    for (int n = 1; n <= kNames; ++n) {
        const QByteArray to = QFile::encodeName(nameOf(n));
        if (::unlink(to.constData()) != 0)
            ::rmdir(to.constData());  // an earlier folder, when it is empty
        if (std::rename(from.constData(), to.constData()) != 0)
            continue;
        keep(to);
        return nameOf(n);
    }
    return {};
}

QByteArray readBoundedFile(const QString& path, std::int64_t cap, bool* othersFile)
{
    QString error;
    std::optional<QByteArray> bytes = tryReadBoundedFile(path, cap, &error, othersFile);
    if (!bytes)
        throw std::runtime_error(error.toStdString());
    return std::move(*bytes);
}

}  // namespace kvn
