#pragma once
// A pool of worker threads for a window's reads that must not outlive the
// program: when it is about to quit, the pool says so to its runs (which
// stop early), drops what has not started and joins the rest. Build it on
// the GUI thread once the application exists (a function-local static).
#include <QThreadPool>

#include <atomic>

namespace kvn {

struct QuitJoinedPool {
    explicit QuitJoinedPool(int threads);

    QThreadPool pool;
    std::atomic<bool> quitting{false};
};

}  // namespace kvn
