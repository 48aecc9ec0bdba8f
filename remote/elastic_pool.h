#pragma once
// The HTTP server's worker threads: a pool that keeps a base number of
// threads, grows up to a ceiling while every thread is busy (each keep-alive
// connection holds one), and retires the extra threads after they have been
// idle for a while. Jobs beyond the ceiling wait in an unbounded queue.
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <list>
#include <mutex>
#include <thread>

namespace kvn::net {

class ElasticPool {
public:
    struct Limits {
        std::size_t base = 64;   // threads kept once started
        std::size_t ceiling = 512;
        std::chrono::milliseconds idleRetire{3000};  // for threads above `base`
    };

    explicit ElasticPool(Limits limits);
    ~ElasticPool();  // shutdown
    ElasticPool(const ElasticPool&) = delete;
    ElasticPool& operator=(const ElasticPool&) = delete;

    // Runs `job` on a pool thread: an idle one, a new one while below the
    // ceiling, else the first to come free. Ignored after shutdown. Any thread.
    void enqueue(std::function<void()> job);
    // Lets the queued jobs run, then ends and joins every thread. Any thread
    // but a pool thread.
    void shutdown();

    // Figures for tests and statistics.
    std::size_t threads() const;
    std::size_t busy() const;

private:
    struct Worker {
        std::thread thread;
        bool finished = false;
    };

    void run(std::list<Worker>::iterator self);
    void reapFinished();  // mutex held

    const Limits limits_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> jobs_;
    std::list<Worker> workers_;
    std::size_t live_ = 0;
    std::size_t idle_ = 0;
    bool stopping_ = false;
};

}  // namespace kvn::net
