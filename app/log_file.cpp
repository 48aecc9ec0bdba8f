#include "app/log_file.h"

#include "app/log.h"
#include "app/version.h"
#include "platform/local_time.h"

#include <QDir>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kvn {

namespace {
// Taken on the log's thread and on callers' threads at once.
QString timeStamp()
{
    char text[kLocalStampSize];
    localTimeStamp(text);
    return QString::fromLatin1(text);
}

const char* const kLevelNames[] = {"debug", "warning", "critical", "fatal", "info"};
}  // namespace

const char* LogFile::levelName(QtMsgType type)
{
    const int index = std::clamp(static_cast<int>(type), 0, 4);
    return kLevelNames[index];
}

QString LogFile::previousGeneration(const QString& path)
{
    return path.left(path.size() - 4) + QStringLiteral(".1.log");
}

bool LogFile::open(const QString& path, QString* error)
{
    std::lock_guard lock(mutex_);
    file_.close();
    QDir().mkpath(QFileInfo(path).absolutePath());
    path_ = path;
    if (!QFileInfo(path).isFile() || QFileInfo(path).size() <= kLogRotateBytes)
        openAppend();
    else
        rotateLocked();
    if (!file_.isOpen()) {
        if (error)
            *error = openError_.isEmpty() ? file_.errorString() : openError_;
        return false;
    }
    file_.write(QStringLiteral("---- %1 Kavren %2 started\n").arg(timeStamp(), QLatin1String(appVersion())).toUtf8());
    file_.flush();
    return true;
}

bool LogFile::isOpen() const
{
    std::lock_guard lock(mutex_);
    return file_.isOpen();
}

QString LogFile::path() const
{
    std::lock_guard lock(mutex_);
    return file_.isOpen() ? path_ : QString();
}

QByteArray LogFile::formatLine(QtMsgType type, const QString& text)
{
    if (type == QtDebugMsg)
        return {};
    // One pass of substitution: a '%1' inside the text stays as it is.
    return QStringLiteral("%1 %2 %3\n").arg(timeStamp(), QLatin1String(levelName(type)), text).toUtf8();
}

void LogFile::write(QtMsgType type, const QString& text)
{
    writeLine(formatLine(type, text));
}

void LogFile::writeLine(const QByteArray& line)
{
    if (line.isEmpty())
        return;
    std::lock_guard lock(mutex_);
    if (!file_.isOpen())
        return;
    file_.write(line);
    file_.flush();
    if (file_.size() > kLogRotateBytes)
        rotateLocked();
}

void LogFile::rotate()
{
    std::lock_guard lock(mutex_);
    rotateLocked();
}

void LogFile::rotateLocked()
{
    const QString& name = path_;
    const QString previous = previousGeneration(name);
    file_.close();
    QFile::remove(previous);
    QFile::rename(name, previous);
    openAppend();
}

// Owner-only, like the rest of the data folder (the log names paths, peers and
// preset names); a log left by an older version with a wider mode is narrowed.
// Opened without waiting: a pipe nobody reads in the log's place would hold
// the open for good, before any signal could end the program.
bool LogFile::openAppend()
{
    openError_.clear();
    const int fd = ::open(QFile::encodeName(path_).constData(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0600);
    if (fd < 0) {
        openError_ = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    ::fchmod(fd, 0600);
    // The descriptor appends (O_APPEND); Qt's own Append would seek, which a pipe refuses.
    if (file_.open(fd, QIODevice::WriteOnly | QIODevice::Text, QFileDevice::AutoCloseHandle))
        return true;
    ::close(fd);
    return false;
}

}  // namespace kvn
