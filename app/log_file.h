#pragma once
#include <QFile>
#include <QString>
#include <QtGlobal>
#include <mutex>

namespace kvn {

// One append-only log file with rotation at kLogRotateBytes. write() may be
// called from any thread: each line's write, flush, size check and rotation
// happen under one mutex, so lines never interleave.
class LogFile {
public:
    // Points at `path` (creating its folder), rotates it when it is over the
    // limit, opens it for appending, never waiting (a pipe nobody reads
    // fails), and writes the start banner. False when it cannot be opened;
    // `error` then says why.
    bool open(const QString& path, QString* error = nullptr);
    bool isOpen() const;
    QString path() const;

    // Appends "<local ISO date-time with ms> <level> <text>\n"; debug is skipped.
    void write(QtMsgType type, const QString& text);
    // Appends a line made by formatLine (an empty one is skipped).
    void writeLine(const QByteArray& line);
    // Closes, replaces kavren.1.log by the log and reopens it empty. Failures
    // of the file system are passed over: the sequence always goes on.
    void rotate();

    // "debug", "warning", "critical", "fatal", "info"; out-of-range types count
    // as the nearest end of Qt's range.
    static const char* levelName(QtMsgType type);
    // The line write() appends, stamped now; empty for debug.
    static QByteArray formatLine(QtMsgType type, const QString& text);
    // The same path with ".1.log" in place of its last four characters.
    static QString previousGeneration(const QString& path);

private:
    void rotateLocked();
    bool openAppend();

    mutable std::mutex mutex_;
    QString path_;
    QString openError_;  // why the last open failed before the file was one
    QFile file_;
};

}  // namespace kvn
