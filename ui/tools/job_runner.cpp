// The job runner's worker threads and the process-wide list that cancels
// and waits for them at quit, so no worker outlives the application object.
#include "ui/tools/job_runner.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace kvn {

namespace {

// How long the quit waits for workers; a job reads its flag once per packet.
constexpr std::chrono::milliseconds kQuitWait{5000};

struct WorkerList {
    std::mutex mutex;
    std::condition_variable ended;
    std::vector<std::weak_ptr<std::atomic<bool>>> flags;
    int count = 0;
    bool guiAlive = true;
    bool hooked = false;

    static WorkerList& instance()
    {
        static auto* list = new WorkerList;  // outlives every worker
        return *list;
    }

    // Queued on the application object, unless the application is quitting.
    void post(std::function<void()> call)
    {
        std::lock_guard lock(mutex);
        if (guiAlive && QCoreApplication::instance())
            QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(call), Qt::QueuedConnection);
    }

    bool cancelAll(std::chrono::milliseconds wait, bool quitting)
    {
        std::unique_lock lock(mutex);
        for (auto& weak : flags)
            if (auto flag = weak.lock())
                flag->exchange(true);
        const bool none = ended.wait_for(lock, wait, [this] { return count == 0; });
        if (quitting)
            guiAlive = false;
        return none;
    }

    void hookQuit()
    {
        if (hooked || !QCoreApplication::instance())
            return;
        hooked = true;
        QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, [] { instance().cancelAll(kQuitWait, true); });
    }
};

// A job may report millions of times a second: the GUI reads the latest
// value once per queued call, and a call is queued only when none is
// waiting and 16 ms have passed since the last one (a frame of the GUI).
constexpr std::chrono::milliseconds kProgressInterval{16};

struct ProgressMail {
    std::atomic<double> latest{0};
    std::atomic<bool> pending{false};
    bool unsent = false;                             // worker thread only
    std::chrono::steady_clock::time_point lastPost;  // worker thread only
};

}  // namespace

JobRunner::JobRunner() : cancel_(std::make_shared<std::atomic<bool>>(false)) {}

JobRunner::~JobRunner() { cancel_->exchange(true); }

void JobRunner::cancelJob()
{
    if (running_)
        cancel_->exchange(true);
}

void JobRunner::run(Job job, Progress progress, Done done)
{
    cancel_ = std::make_shared<std::atomic<bool>>(false);
    running_ = true;
    WorkerList& list = WorkerList::instance();
    list.hookQuit();
    {
        std::lock_guard lock(list.mutex);
        std::erase_if(list.flags, [](const auto& weak) { return weak.expired(); });
        list.flags.push_back(cancel_);
        ++list.count;
    }
    QPointer<JobRunner> self(this);
    auto worker = [self, job = std::move(job), progress = std::move(progress), done, flag = cancel_] {
        WorkerList& workers = WorkerList::instance();
        auto mail = std::make_shared<ProgressMail>();
        const auto send = [self, progress, mail, &workers] {
            mail->unsent = false;
            mail->lastPost = std::chrono::steady_clock::now();
            workers.post([self, progress, mail] {
                mail->pending.store(false);
                if (self && progress)
                    progress(mail->latest.load());
            });
        };
        const std::function<void(double)> reporter = [mail, send](double v) {
            mail->latest.store(v);
            mail->unsent = true;
            if (std::chrono::steady_clock::now() - mail->lastPost < kProgressInterval || mail->pending.exchange(true))
                return;
            send();
        };
        QString error;
        const bool ok = job(*flag, reporter, &error);
        if (mail->unsent && !mail->pending.exchange(true))
            send();  // the last value before the end
        workers.post([self, done, ok, error] {
            if (!self)
                return;
            self->running_ = false;
            if (done)
                done(ok, error);
        });
        std::lock_guard lock(workers.mutex);
        --workers.count;
        workers.ended.notify_all();
    };
    try {
        std::thread(std::move(worker)).detach();
    } catch (const std::system_error&) {
        {
            std::lock_guard lock(list.mutex);
            --list.count;
        }
        QTimer::singleShot(0, this, [this, done] {
            running_ = false;
            if (done)
                done(false, QStringLiteral("Unable to start the job"));
        });
    }
}

int runningMediaJobs()
{
    WorkerList& list = WorkerList::instance();
    std::lock_guard lock(list.mutex);
    return list.count;
}

}  // namespace kvn

namespace kvn {

void postFromJob(std::function<void()> call) { WorkerList::instance().post(std::move(call)); }

bool cancelMediaJobs(int waitMs)
{
    return WorkerList::instance().cancelAll(std::chrono::milliseconds(waitMs), false);
}

}  // namespace kvn
