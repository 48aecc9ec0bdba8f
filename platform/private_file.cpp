#include "platform/private_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace kvn {

namespace {

QString systemError(const QString& what, int err)
{
    return what + ": " + QString::fromLocal8Bit(std::strerror(err));
}

void setError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

bool writeAll(int fd, const QByteArray& data)
{
    const char* p = data.constData();
    qsizetype left = data.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        left -= n;
    }
    return true;
}

// A complete temporary copy beside `path`, mode 0600; empty on failure.
QByteArray writeTemporary(const QString& path, const QByteArray& data, QString* error)
{
    QByteArray temp = QFile::encodeName(path) + ".tmp-XXXXXX";
    const int fd = ::mkstemp(temp.data());  // creates the file with mode 0600
    if (fd < 0) {
        setError(error, systemError("cannot create a temporary file beside " + path, errno));
        return {};
    }
    const bool written = writeAll(fd, data) && ::fsync(fd) == 0;
    const int writeErrno = errno;
    ::close(fd);
    if (!written) {
        ::unlink(temp.constData());
        // The reason alone ("No space left on device"): the caller names the
        // file, and the temporary's name tells the operator nothing.
        setError(error, QString::fromLocal8Bit(std::strerror(writeErrno)));
        return {};
    }
    return temp;
}

}  // namespace

bool writePrivateFile(const QString& path, const QByteArray& data, QString* error)
{
    const QByteArray temp = writeTemporary(path, data, error);
    if (temp.isEmpty())
        return false;
    if (::rename(temp.constData(), QFile::encodeName(path).constData()) != 0) {
        setError(error, systemError("cannot replace " + path, errno));
        ::unlink(temp.constData());
        return false;
    }
    return true;
}

bool createPrivateFile(const QString& path, const QByteArray& data, QString* error)
{
    const QByteArray temp = writeTemporary(path, data, error);
    if (temp.isEmpty())
        return false;
    // link() never replaces: of two processes creating the file at once, one wins whole.
    const int rc = ::link(temp.constData(), QFile::encodeName(path).constData());
    const int linkErrno = errno;
    ::unlink(temp.constData());
    if (rc == 0)
        return true;
    setError(error, linkErrno == EEXIST ? QString() : systemError("cannot create " + path, linkErrno));
    return false;
}

void removeStaleTemporaries(const QString& path)
{
    const QFileInfo target(path);
    const QString prefix = target.fileName() + QStringLiteral(".tmp-");
    QDir folder = target.absoluteDir();
    const QStringList names = folder.entryList({QStringLiteral("*.tmp-??????")}, QDir::Files | QDir::Hidden);
    for (const QString& name : names) {
        if (!name.startsWith(prefix) || name.size() != prefix.size() + 6)
            continue;
        const QStringView suffix = QStringView(name).mid(prefix.size());
        const bool fromTheSave = std::all_of(suffix.begin(), suffix.end(), [](QChar c) {
            return c.isDigit() || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
        });
        if (fromTheSave)
            folder.remove(name);
    }
}

}  // namespace kvn
