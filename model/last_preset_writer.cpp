/*
 * Saves shows on a background thread through a mailbox that holds one job. submit fills it under
 * the mutex and wakes loop, which takes the job out, writes it through run with the mutex free and
 * then calls done. A newer submit overwrites a job not yet taken, and cancelAndWait watches the
 * busy flag to see the current one end.
 */
#include "model/last_preset_writer.h"

#include "model/preset_document.h"
#include "model/preset_states.h"
#include "model/presets.h"
#include "platform/private_file.h"

#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

namespace kvn {

struct LastPresetWriter::Impl {
    struct Job {
        std::uint64_t ticket = 0;
        std::uint64_t revision = 0;
        ProductionState show;
        bool unsaved = false;
        QString path;
    };

    static LastWrite run(const Job& job)
    {
        LastWrite result;
        result.ticket = job.ticket;
        result.revision = job.revision;
        try {
            removeStaleTemporaries(job.path);
            const QString states = statesFolderBeside(job.path);
            std::set<std::string> names;
            const std::string text = lastPresetText(job.show, job.unsaved, states, names);
            // Written from the document's own bytes: a large show's text is held once.
            result.written = writePrivateFile(job.path, QByteArray::fromRawData(text.data(), qsizetype(text.size())),
                                              &result.error);
            // Old states go only after the new file is in place: after a failed write, the file
            // already there may still name them.
            if (result.written)
                dropStatesBut(names, states);  // the states the file no longer names
        } catch (const std::exception& e) {  // a plug-in state that cannot be kept beside it
            result.error = QString::fromUtf8(e.what());
        }
        return result;
    }

    std::function<void(const LastWrite&)> done;
    std::mutex mutex;
    std::condition_variable wake;  // a job waits, or stopping
    std::condition_variable idle;  // nothing under way
    std::optional<Job> waiting;
    bool busy = false;
    bool stopping = false;
    std::uint64_t tickets = 0;
    std::thread thread;

    void loop()
    {
        std::unique_lock lock(mutex);
        for (;;) {
            wake.wait(lock, [this] { return stopping || waiting; });
            if (stopping)
                return;
            Job job = std::move(*waiting);
            waiting.reset();
            // Set under the same lock that emptied waiting, so cancelAndWait can't find the job in
            // neither place.
            busy = true;
            lock.unlock();
            const LastWrite result = run(job);
            job = {};  // the show's shared values released before the GUI hears of it
            // Runs without the mutex, so done may call submit; busy is still true, so calling
            // cancelAndWait from here would never return.
            if (done)
                done(result);
            lock.lock();
            busy = false;
            idle.notify_all();
        }
    }
};

LastPresetWriter::LastPresetWriter(std::function<void(const LastWrite&)> done) : impl_(std::make_unique<Impl>())
{
    impl_->done = std::move(done);
    // Started last, because loop reads done without a lock.
    impl_->thread = std::thread([impl = impl_.get()] { impl->loop(); });
}

LastPresetWriter::~LastPresetWriter()
{
    {
        std::lock_guard lock(impl_->mutex);
        impl_->stopping = true;
        impl_->waiting.reset();
    }
    impl_->wake.notify_all();
    impl_->thread.join();
}

std::uint64_t LastPresetWriter::submit(ProductionState show, bool unsaved, const QString& path,
                                       std::uint64_t revision)
{
    std::uint64_t ticket = 0;
    {
        std::lock_guard lock(impl_->mutex);
        // If 5 and 6 are submitted while 4 is being written, 6 replaces 5, and done hears of 4 and
        // 6 only.
        ticket = ++impl_->tickets;
        impl_->waiting = Impl::Job{ticket, revision, std::move(show), unsaved, path};
    }
    impl_->wake.notify_one();
    return ticket;
}

void LastPresetWriter::cancelAndWait()
{
    std::unique_lock lock(impl_->mutex);
    impl_->waiting.reset();
    impl_->idle.wait(lock, [this] { return !impl_->busy; });
}

}  // namespace kvn
