#pragma once
// The program's log: data folder + "/logs/kavren.log". Every Qt message of
// level info and above, from any thread, becomes one line of it, written by
// the log's own thread (app/log_writer.h); debug messages only reach the
// previous handler (stderr).
#include <QString>
#include <QtGlobal>

class QMessageLogContext;

namespace kvn {

// Above this size the log moves to kavren.1.log and starts anew.
inline constexpr qint64 kLogRotateBytes = 10485760;

// Any thread. `text` is written as it is, never read as a format.
void logDebug(const QString& text);
void logInfo(const QString& text);
void logWarning(const QString& text);
void logCritical(const QString& text);

// Opens (or rotates) the log, writes the start banner and installs
// logMessageHandler. On failure a warning goes to stderr and nothing is
// installed. GUI thread, at start-up.
void openLogFile();
// Moves the log to its previous generation and opens it anew.
void rotateLogFile();
// Writes `text` to the log and to standard error past Qt's message handling:
// for code that may run inside a message handler, where Qt hands any further
// message to standard error alone (the abrupt end after the display's loss).
void logBesideQt(QtMsgType type, const QString& text);
// Returns once every line logged before is in the file. Before an _exit(),
// and for readers of the file in the same process; it waits on the disk.
void flushLogFile();
// The Qt message handler: writes the line, then calls the previous handler.
void logMessageHandler(QtMsgType type, const QMessageLogContext& context, const QString& text);
// The open log's path; empty while none is open.
QString logFilePath();

}  // namespace kvn
