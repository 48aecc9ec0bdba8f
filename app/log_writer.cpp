#include "app/log_writer.h"

#include <pthread.h>
#include <utility>

namespace kvn {

LogWriter::LogWriter(qint64 pendingCap) : pendingCap_(pendingCap) {}

LogWriter::~LogWriter()
{
    stop();
}

bool LogWriter::open(const QString& path, QString* error)
{
    flush();
    if (!file_.open(path, error))
        return false;
    std::lock_guard lock(mutex_);
    if (!running_ && !thread_.joinable()) {
        running_ = true;
        stopping_ = false;
        thread_ = std::thread([this] { run(); });
    }
    return true;
}

QString LogWriter::path() const
{
    return file_.path();
}

void LogWriter::write(QtMsgType type, const QString& text)
{
    QByteArray line = LogFile::formatLine(type, text);
    if (line.isEmpty())
        return;
    std::unique_lock lock(mutex_);
    if (!running_) {
        lock.unlock();
        file_.writeLine(line);
        return;
    }
    if (type != QtFatalMsg && queuedBytes_ + line.size() > pendingCap_) {
        ++dropped_;
        return;
    }
    queuedBytes_ += line.size();
    const quint64 mine = push(std::move(line));
    if (type == QtFatalMsg)
        waitUntilWritten(lock, mine);
}

void LogWriter::rotate()
{
    std::unique_lock lock(mutex_);
    if (!running_) {
        lock.unlock();
        file_.rotate();
        return;
    }
    waitUntilWritten(lock, push({}));
}

void LogWriter::flush()
{
    std::unique_lock lock(mutex_);
    waitUntilWritten(lock, queuedCount_);
}

quint64 LogWriter::push(QByteArray line)
{
    queue_.push_back({std::move(line)});
    wake_.notify_one();
    return ++queuedCount_;
}

void LogWriter::waitUntilWritten(std::unique_lock<std::mutex>& lock, quint64 count)
{
    if (std::this_thread::get_id() == thread_.get_id())
        return;  // a message of the writer's own file calls: it cannot wait for itself
    written_.wait(lock, [&] { return writtenCount_ >= count || !running_; });
}

void LogWriter::stop()
{
    {
        std::lock_guard lock(mutex_);
        if (!thread_.joinable())
            return;
        stopping_ = true;
        wake_.notify_one();
    }
    thread_.join();
}

// The writer thread: takes the whole queue at once and writes it outside the
// lock, so callers only ever wait for a push.
void LogWriter::run()
{
    pthread_setname_np(pthread_self(), "kvn-log");
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [&] { return !queue_.empty() || dropped_ > 0 || stopping_; });
        if (queue_.empty() && dropped_ == 0)
            break;  // stopping, and everything is written
        std::deque<Entry> batch;
        batch.swap(queue_);
        const qint64 dropped = std::exchange(dropped_, 0);
        queuedBytes_ = 0;
        lock.unlock();
        writeBatch(batch, dropped);
        lock.lock();
        writtenCount_ += batch.size();
        written_.notify_all();
    }
    running_ = false;
    written_.notify_all();
}

// The lines left out came after every line of the batch: the queue was full
// until the batch was taken.
void LogWriter::writeBatch(const std::deque<Entry>& batch, qint64 dropped)
{
    for (const Entry& entry : batch) {
        if (entry.line.isEmpty())
            file_.rotate();
        else
            file_.writeLine(entry.line);
    }
    if (dropped > 0)
        file_.write(QtWarningMsg, QStringLiteral("%1 log lines are missing here: the disk took them too slowly")
                                      .arg(dropped));
}

}  // namespace kvn
