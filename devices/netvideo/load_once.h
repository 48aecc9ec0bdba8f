#pragma once
// The one load attempt of a run-time library: made by the first caller,
// never repeated, its outcome (the bound table or why there is none) kept
// for the process. Any thread; the first callers wait for the attempt
// under one mutex. A loader derives from it and makes the attempt.
#include <atomic>
#include <functional>
#include <mutex>

namespace kvn::netout {

template <class Table, class Status>
class LoadOnce {
public:
    LoadOnce(const LoadOnce&) = delete;
    LoadOnce& operator=(const LoadOnce&) = delete;

    // The table when the library is loaded, else null.
    const Table* load()
    {
        std::lock_guard lock(mutex_);
        if (tried_)
            return status_.loaded ? &table_ : nullptr;
        tried_ = true;
        const Table* table = attempt(table_, status_);
        finished_.store(true);
        return table;
    }
    // The outcome, after an attempt if none was made.
    Status status()
    {
        load();
        std::lock_guard lock(mutex_);
        return status_;
    }
    // Whether the attempt is over; never waits (false while another thread
    // makes it).
    bool tried() const { return finished_.load(); }

protected:
    LoadOnce() = default;
    ~LoadOnce() = default;
    // The search and the binding, with the mutex held: the table when the
    // library is usable (status.loaded set), else null with status.error.
    virtual const Table* attempt(Table& table, Status& status) = 0;

private:
    std::mutex mutex_;
    bool tried_ = false;
    std::atomic<bool> finished_{false};
    Table table_;
    Status status_;
};

// Runs `load` and then `done` on a thread of its own, for a caller that
// must not wait for a library's files and set-up (the GUI thread).
void loadOnThread(std::function<void()> load, std::function<void()> done);

}  // namespace kvn::netout
