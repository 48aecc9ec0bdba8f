#include "app/log_file.h"

#include "app/log.h"
#include "app/version.h"
#include "platform/local_time.h"

#include <QDir>
#include <QFileInfo>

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
    file_.setFileName(path);
    if (QFileInfo(path).size() <= kLogRotateBytes)
        openAppend();
    else
        rotateLocked();
    if (!file_.isOpen()) {
        if (error)
            *error = file_.errorString();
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
    return file_.isOpen() ? file_.fileName() : QString();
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
    const QString name = file_.fileName();
    const QString previous = previousGeneration(name);
    file_.close();
    QFile::remove(previous);
    QFile::rename(name, previous);
    openAppend();
}

// Owner-only, like the rest of the data folder (the log names paths, peers and
// preset names); a log left by an older version with a wider mode is narrowed.
bool LogFile::openAppend()
{
    constexpr QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    if (!file_.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text, ownerOnly))
        return false;
    file_.setPermissions(ownerOnly);
    return true;
}

}  // namespace kvn
