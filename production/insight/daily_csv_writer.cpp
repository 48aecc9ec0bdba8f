/*
 * Hands lines from any thread to one writer thread through a queue guarded by a mutex. append()
 * queues a line and wakes the thread, which takes lines from the front and writes each with the
 * mutex released, so callers do not wait for the disk. flush() waits until the queue is empty and
 * no write is under way. The destructor lets the thread finish the queue before joining it.
 */
#include "production/insight/daily_csv_writer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace kvn::asrun {

struct DailyCsvLine {
    QString path;
    std::string header;
    std::string text;
};

namespace {

constexpr QFileDevice::Permissions kOwnerFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
constexpr QFileDevice::Permissions kOwnerFolder = kOwnerFile | QFileDevice::ExeOwner;

// Writer thread: open, write and close per line, as the file is shared with
// whoever reads it while the show runs. Owner-only like the rest of the
// data folder: the log tells what went on air, when, and from where.
void writeLine(const DailyCsvLine& line)
{
    const QString folder = QFileInfo(line.path).absolutePath();
    if (!QFileInfo::exists(folder)) {
        QDir().mkpath(QFileInfo(folder).absolutePath());
        // Only the last folder gets owner-only rights; its parents are made with the defaults.
        QDir().mkdir(folder, kOwnerFolder);
    }
    // Checked before opening, since opening for append creates the file and the header would never
    // be written.
    const bool existed = QFileInfo::exists(line.path);
    QFile file(line.path);
    if (!file.open(QIODevice::Append | QIODevice::Text, kOwnerFile))
        return;
    constexpr QFileDevice::Permissions kOthers = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                                 QFileDevice::ReadOther | QFileDevice::WriteOther;
    if (existed && (file.permissions() & kOthers))
        file.setPermissions(kOwnerFile);  // one an earlier version left readable to others
    if (!existed)
        file.write(line.header.data(), qint64(line.header.size()));
    file.write(line.text.data(), qint64(line.text.size()));
}

}  // namespace

struct DailyCsvWriter::Impl {
    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable drained;
    std::deque<DailyCsvLine> queue;
    // True while a line has left the queue but is not yet written; flush() needs it, as an empty
    // queue alone proves nothing.
    bool writing = false;
    bool stopping = false;
    std::thread thread;

    void run()
    {
        std::unique_lock lock(mutex);
        for (;;) {
            wake.wait(lock, [this] { return stopping || !queue.empty(); });
            // Reached with an empty queue only when stopping, so lines still queued are written
            // first.
            if (queue.empty())
                return;
            DailyCsvLine line = std::move(queue.front());
            queue.pop_front();
            writing = true;
            lock.unlock();
            writeLine(line);
            lock.lock();
            writing = false;
            if (queue.empty())
                drained.notify_all();
        }
    }
};

DailyCsvWriter::DailyCsvWriter() : impl_(std::make_unique<Impl>()) {}

DailyCsvWriter::~DailyCsvWriter()
{
    {
        std::lock_guard lock(impl_->mutex);
        impl_->stopping = true;
    }
    impl_->wake.notify_all();
    if (impl_->thread.joinable())
        impl_->thread.join();
}

void DailyCsvWriter::append(const QString& path, std::string header, std::string line)
{
    {
        std::lock_guard lock(impl_->mutex);
        impl_->queue.push_back({path, std::move(header), std::move(line)});
        // The thread starts with the first line, under the mutex, so two callers cannot both start
        // one.
        if (!impl_->thread.joinable())
            impl_->thread = std::thread([impl = impl_.get()] { impl->run(); });
    }
    impl_->wake.notify_one();
}

void DailyCsvWriter::flush()
{
    std::unique_lock lock(impl_->mutex);
    impl_->drained.wait(lock, [this] { return impl_->queue.empty() && !impl_->writing; });
}

}  // namespace kvn::asrun
