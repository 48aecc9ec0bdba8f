#pragma once
// The worker thread of one custom input: it owns the Python child running
// the host script, loads the user's script in it, configures the shared
// memory, exchanges one "frame" request and one "done" answer per due
// frame, logs the child's standard error and reports every failure in the
// Status, the log and the placeholder, restarting the child after most.
// The thread has no event loop: every wait is a blocking one, cut into
// slices so that a stop is noticed within about 50 ms.
#include "model/json.h"
#include "sources/video_frame.h"

#include <QString>

#include <functional>
#include <memory>
#include <string>

namespace kvn {
class AudioRing;
}

namespace kvn::custom {

struct Shared;

// The waits, in milliseconds unless named seconds; tests shorten them.
struct WorkerTimes {
    int startMs = 5000;      // the child starts
    int greetingMs = 20000;  // its first message
    int loadMs = 60000;      // "ready"
    int loadNoticeMs = 10000;  // "ready" not come yet: the script is said not to have started
    int configMs = 10000;    // "configured"
    int frameMs = 8000;      // "done"
    int writeMs = 2000;      // one wait for written bytes
    double restartSeconds = 3;
    double fatalRestartSeconds = 4;
    double scriptCheckSeconds = 0.5;  // how often the script file is looked at
    int idleWaitMs = 100;             // the longest sleep between turns
};

// A standard-output line longer than this ends the child as "Python stopped.".
inline constexpr qint64 kMaxLineBytes = qint64(64) << 20;
// Standard error without a line feed is logged whole at this length.
inline constexpr int kStderrChunk = 8000;

// What the worker reaches outside its input; every hook may be empty.
struct WorkerHooks {
    QString hostScript;  // the host the child runs; hostScriptPath() when empty
    std::function<double()> now;  // steady-clock seconds; the steady clock when empty
    std::function<void(const QString& message)> placeholder;  // worker thread
    std::function<void(FramePtr frame)> deliver;              // worker thread
    std::shared_ptr<AudioRing> sound;                         // the input's sound, written by the worker
    std::function<void()> markHasAudio;                       // the caller queues it to the GUI thread
    std::function<void(const Json& set)> applySet;            // likewise: a "done" answer's "set"
    std::function<void(const Json& message)> received;        // every message read (tests, harness)
};

class Worker {
public:
    // The input key names the Status and log in the Hub.
    Worker(std::string key, std::shared_ptr<Shared> shared, WorkerHooks hooks, WorkerTimes times = {});
    // Stops the child and joins the thread.
    ~Worker();
    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;

    void start();
    // The child is stopped at the next turn and a new one started (any thread).
    void requestRestart();
    // Cuts every hook and Hub report off (waiting at most for the one
    // running), sets Shared.stop and wakes the thread; returns without
    // waiting for the child. stop() or the destructor joins later.
    void release();
    // Sets Shared.stop, wakes the thread and joins it (quit line, waits, kill).
    void stop();

    // Figures of the exchange, for tests and the harness: any thread.
    int underruns() const;
    int outputGaps() const;
    // The running child's process id, 0 without one.
    qint64 childPid() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

}  // namespace kvn::custom
