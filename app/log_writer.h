#pragma once
// The program's log as its callers meet it: a line is stamped and queued by
// the thread that logs, and written by a thread of the log's own, so no
// caller (the GUI thread among them) waits on the disk. Lines keep the order
// they were queued in. A stalled disk holds at most `pendingCap` bytes of
// lines in memory; the lines past it are counted, not kept, and one warning
// line in the file says how many are missing.
#include "app/log_file.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace kvn {

inline constexpr qint64 kLogPendingBytes = 16 * 1024 * 1024;

class LogWriter {
public:
    explicit LogWriter(qint64 pendingCap = kLogPendingBytes);
    // Writes what is queued, then ends the writer.
    ~LogWriter();

    // Writes what is queued, then opens `path` as LogFile::open does and starts
    // the writer when it is not running. Any thread.
    bool open(const QString& path, QString* error = nullptr);
    QString path() const;

    // Any thread. A fatal line is in the file when this returns (the process
    // ends after it); every other is queued.
    void write(QtMsgType type, const QString& text);
    // Rotates after the lines queued before; returns once it is done.
    void rotate();
    // Returns once every line queued before it is in the file (or the writer
    // has stopped). Waits on the disk: never for the GUI thread's own turns.
    void flush();
    // Writes what is queued and ends the writer; lines after it are written
    // by the thread that logs. For the process's end, when exit handlers and
    // static destructors may still log.
    void stop();

private:
    struct Entry {
        QByteArray line;  // empty: rotate here
    };
    // Under mutex_: queues an entry and returns its number.
    quint64 push(QByteArray line);
    void waitUntilWritten(std::unique_lock<std::mutex>& lock, quint64 count);
    void run();
    void writeBatch(const std::deque<Entry>& batch, qint64 dropped);

    const qint64 pendingCap_;
    LogFile file_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable written_;
    std::deque<Entry> queue_;
    qint64 queuedBytes_ = 0;
    qint64 dropped_ = 0;
    quint64 queuedCount_ = 0;
    quint64 writtenCount_ = 0;
    bool running_ = false;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace kvn
