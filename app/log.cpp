#include "app/log.h"

#include "app/log_writer.h"
#include "model/bounded_file.h"
#include "model/folders.h"

#include <QFileInfo>
#include <QMessageLogger>
#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace kvn {

namespace {
// Never destroyed: threads and static destructors may still log at exit.
LogWriter& processLog()
{
    static LogWriter* log = new LogWriter;
    return *log;
}

// The queue is written out at exit; what static destructors log after it is
// written by the thread that logs.
void stopAtExit()
{
    processLog().stop();
}

std::atomic<QtMessageHandler> previousHandler{nullptr};

void passOn(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (QtMessageHandler previous = previousHandler.load())
        previous(type, context, text);
}
}  // namespace

void logDebug(const QString& text)
{
    QMessageLogger().debug("%s", qUtf8Printable(text));
}

void logInfo(const QString& text)
{
    QMessageLogger().info("%s", qUtf8Printable(text));
}

void logWarning(const QString& text)
{
    QMessageLogger().warning("%s", qUtf8Printable(text));
}

void logCritical(const QString& text)
{
    QMessageLogger().critical("%s", qUtf8Printable(text));
}

void openLogFile()
{
    const QString path = dataFolder() + QStringLiteral("/logs/kavren.log");
    // What is no plain file in the log's place (a pipe, whose open would
    // wait for a reader, a device, a folder) is kept aside: a new log begins.
    QString aside;
    if ((QFileInfo::exists(path) || QFileInfo(path).isSymLink()) && !isPlainFile(path))
        aside = setAsideAsBad(path);
    QString error;
    if (!processLog().open(path, &error)) {
        // Before the handler is installed this reaches stderr only.
        logWarning(QStringLiteral("Kavren runs without a log: %1: %2").arg(path, error));
        return;
    }
    static const bool registered = (std::atexit(stopAtExit), true);
    Q_UNUSED(registered);
    // Qt hands back its default handler when none was installed before.
    const QtMessageHandler previous = qInstallMessageHandler(logMessageHandler);
    if (previous != logMessageHandler)
        previousHandler.store(previous);
    if (!aside.isEmpty())
        logWarning(QStringLiteral("Log: %1 is not a file; kept as %2").arg(path, aside));
}

void rotateLogFile()
{
    processLog().rotate();
}

void logBesideQt(QtMsgType type, const QString& text)
{
    processLog().write(type, text);
    std::fprintf(stderr, "%s\n", qUtf8Printable(text));
}

void flushLogFile()
{
    processLog().flush();
}

void logMessageHandler(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    processLog().write(type, text);
    passOn(type, context, text);
}

QString logFilePath()
{
    return processLog().path();
}

}  // namespace kvn
