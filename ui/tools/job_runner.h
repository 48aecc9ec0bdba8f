#pragma once
// Runs one media job at a time on a worker thread of its own for a tool
// window (its parent), and brings the job's progress and end back to the
// GUI thread while the runner exists. Destroying the runner cancels the job
// and silences it. At quit every worker still running is cancelled and
// waited for, a bounded time. GUI thread.
#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>

namespace kvn {

class JobRunner : public QObject {
public:
    using Job = std::function<bool(const std::atomic<bool>& cancel, const std::function<void(double)>& progress,
                                   QString* error)>;
    using Progress = std::function<void(double)>;
    using Done = std::function<void(bool ok, const QString& error)>;

    JobRunner();
    ~JobRunner() override;

    // Starts `job` (callers start one only while not running). Progress
    // reports are merged: the GUI gets the latest value at most every 16 ms,
    // never a backlog, and every report made before the end arrives before done.
    // When no thread can start, done(false, "Unable to start the job") is
    // queued and running ends with it.
    void run(Job job, Progress progress, Done done);
    // Sets the current job's cancel flag; it ends with "Cancelled".
    void cancelJob();
    bool running() const { return running_; }

private:
    std::shared_ptr<std::atomic<bool>> cancel_;
    bool running_ = false;
};

// For a job that has more than progress to tell: queues `call` on the GUI
// thread unless the application is quitting. Any thread.
void postFromJob(std::function<void()> call);

// Workers not yet ended, in the whole process.
int runningMediaJobs();
// Sets every worker's cancel flag and waits up to `waitMs` for all to end;
// true when none is left. The quit does this, then lets no worker reach the
// application object again.
bool cancelMediaJobs(int waitMs);

}  // namespace kvn
